// The control layout editor on widgets built in code: the widgets each scheme shows, the stored rectangles
// placed with their sizes truncated, Save per scheme read back through the layout record (scheme 3 stores
// nothing but still reports), the two sliders and their globals, Reset at once in a race and after the
// confirmation in the menus, the hint only in the menus, the editor screen's ways out to scene 6, and a
// draggable control without the touch tracker.

#include <optional>
#include <string>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Tests/Services/LevelLoadRecorder.h"
#include "Game/Data/ControlLayout.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Prefabs/SetupPrefabs.h"
#include "Game/Menus/Scenes/ControlLayoutEditorScene.h"
#include "Game/Menus/Screens/ControlLayoutEditor.h"
#include "Game/Menus/Screens/DraggableControl.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiKitClasses.h"

namespace layouteditortest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::ControlLayout;
using game::ControlLayoutEditor;
using game::GameGlobals;
using servicestest::S;
using vantor::Ref;

// Checks the editor by comparing rectangles: where a widget stands on screen against what the
// layout record holds for it. MakeEditor sets the scheme, builds an editor with its widgets and
// sliders, and runs one frame so that its start places them; tests then move widgets, call Save or
// a reset, and read both sides back. The record, the slider globals, the race phase and the popup
// manager are static and shared, so their order of setting matters: what the editor's start reads
// must be in place before MakeEditor is called.
struct Rect
{
    float x, y;
    int32_t w, h;
    // Floats are compared exactly. That holds because positions are stored and returned without
    // arithmetic, and values such as -300.5 and -200.25 have an exact binary form.
    bool operator==(const Rect&) const = default;
};
// Lets the test library print a rectangle when a comparison fails; it is found because it stands
// in the same namespace as the type.
std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}
// The record keeps four floats. Width and height are cut to integers the way the widgets take
// them, so 60.9 becomes 60 and both sides can be compared.
Rect RectOf(ke::Vector4 v)
{
    return {v.x, v.y, int32_t(v.z), int32_t(v.w)};
}

class LayoutEditorTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        FreshProfile();
        // An empty record makes the getters answer with the defaults, and those depend on the
        // screen size measured on the next line. Both have to come before any editor is made.
        ControlLayout::Node = nullptr;
        game::ControlLayoutDefaults::Measure(1024, 768);
        game::PopupManager::s_Instance = nullptr;
        game::ScreenFader::s_Instance = nullptr;
        MakeObject(t::kUiRootName);
        AddBehaviour<game::SoundManager>(MakeObject("Sounds"));
        menustest::PopupRigHooks popupHooks{
            [](const char* name) -> ::GameObject& { return MakeObject(name); },
            [](::GameObject& o, vantor::Class* k) { return AddBehaviourOfClass(o, k); }};
        AddResource(t::kStandardPopupPrefab, *menustest::BuildStandardPopupPrefab(popupHooks).root);
        AddResource(t::kScreenFaderOverlayPrefab, *menustest::BuildScreenOverlayPrefab(popupHooks));
        hooks.makeObject = [](const char* name) { return game::MenuBarPrefabs::MakeChild(nullptr, name); };
        hooks.addBehaviour = [](ke::GameObject* object, vantor::Class* klass)
        { return AddBehaviourOfClass(*static_cast<::GameObject*>(object->cachedPtr), klass); };
        // The navigator is told which scene it is in, because the leaving tests navigate away from
        // here. Race phase 0 stands for the menus, where the hint appears and a reset asks first;
        // tests that want neither set it to 1.
        game::SceneNavigator::HasCurrentScene = true;
        game::SceneNavigator::CurrentScene = game::SceneId(7); // the editor's own scene
        GameGlobals::RacePhase = 0;
        GameGlobals::DriveModeOption = 0;
        GameGlobals::TouchSteerRange = 30.0f;
        GameGlobals::SteerResponse = 100.0f;
        saves = servicestest::NewCounter();
    }
    void TearDown() override
    {
        ControlLayout::Node = nullptr;
        game::ControlLayoutDefaults::Clear();
        game::PopupManager::s_Instance = nullptr;
        game::ScreenFader::s_Instance = nullptr;
        game::SoundManager::Instance = nullptr;
        game::SceneNavigator::Current = nullptr;
        GameGlobals::ControlScheme = 0;
        GameGlobals::RacePhase = 0;
        GameGlobals::DriveModeOption = 0;
        MenuWidgetTest::TearDown();
    }

    // The editor with its eight widgets and two sliders under it, started for the scheme.
    ControlLayoutEditor* MakeEditor(int32_t scheme)
    {
        // The scheme is set before the editor exists because its start reads it to decide which
        // widgets to show and place.
        GameGlobals::ControlScheme = scheme;
        Ref<ke::GameObject> root(hooks.makeObject("Editor"));
        Ref<ControlLayoutEditor> editor(root->AddComponent<ControlLayoutEditor>());
        // This order, 1, 2, 3, C6, C7, B0, 4, 5, is repeated by the arrays in the tests below;
        // changing it here alone shifts what the object names stand for.
        Ref<uikit::UIWidget>* fields[] = {&editor->control1,     &editor->control2,     &editor->control3,
                                          &editor->setCControl6, &editor->setCControl7, &editor->setBControl0,
                                          &editor->control4,     &editor->control5};
        int i = 0;
        for (Ref<uikit::UIWidget>* field : fields)
        {
            Ref<ke::GameObject> object(
                game::MenuBarPrefabs::MakeChild(root.Get(), ("Control" + std::to_string(i++)).c_str()));
            Ref<uikit::UISprite> sprite(object->AddComponent<uikit::UISprite>());
            // A known starting depth makes the editor's raise measurable: a shown widget goes from
            // 3 to 93, a hidden one stays at 3.
            sprite->SetDepth(3);
            *field = sprite.Get();
        }
        for (Ref<game::StatBar>* slider : {&editor->tiltSlider, &editor->setCSlider})
        {
            Ref<ke::GameObject> object(game::BuildStatBarRowPrefab(hooks));
            // False keeps the row's local placement under the new parent instead of preserving its
            // world position.
            Ref<ke::Transform>(object->get_transform())->SetParent(root->get_transform(), false);
            *slider = object->GetComponent<game::StatBar>();
        }
        // The widgets, the sliders and this action are all assigned before the frame below, since
        // the editor's start already uses the fields. The action only counts, so a test can tell
        // that a save was reported.
        editor->onSaved = servicestest::CountingAction(saves.Get());
        RunFrame(); // its start
        return editor.Get();
    }
    static bool Shown(uikit::UIWidget* widget)
    {
        // Reads the object's own flag and not its parents', which is the one the editor switches.
        return Ref<ke::GameObject>(widget->GetGameObject())->get_activeSelf();
    }
    static Rect Placed(uikit::UIWidget* widgetArg)
    {
        Ref<uikit::UIWidget> widget(widgetArg);
        const ke::Vector3 at = Ref<ke::Transform>(widget->GetTransform())->get_localPosition();
        return {at.x, at.y, widget->GetWidth(), widget->GetHeight()};
    }
    // Puts a widget where a drag and a resize would leave it, without going through touches;
    // nothing is stored until Save.
    static void Move(uikit::UIWidget* widgetArg, Rect r)
    {
        Ref<uikit::UIWidget> widget(widgetArg);
        Ref<ke::Transform>(widget->GetTransform())->set_localPosition(ke::Vector3{r.x, r.y, 0.0f});
        widget->SetWidth(r.w);
        widget->SetHeight(r.h);
    }
    static bool PopupShown() { return menustest::ProbePopup().shown; }

    game::PrefabHooks hooks;
    Ref<servicestest::CallCounter> saves;
};

TEST_F(LayoutEditorTest, EachSchemeShowsItsControlsAndTheExtraPairFollowsTheOption)
{
    struct Case
    {
        int32_t scheme;
        int32_t extra;
        std::vector<bool> shown; // 1, 2, 3, C6, C7, B0, 4, 5
        bool tilt, setC;
    };
    // Schemes 0 to 2 share controls 1 to 3 and differ in their extras: the tilt slider, B0, or C6
    // and C7 with their own slider. The pair 4 and 5 depends on the option and not on the scheme,
    // which the two rows for scheme 3 show by differing in nothing else.
    const std::vector<Case> cases = {
        {0, 0, {true, true, true, false, false, false, false, false}, true, false},
        {1, 1, {true, true, true, false, false, true, true, true}, false, false},
        {2, 0, {true, true, true, true, true, false, false, false}, false, true},
        {3, 1, {false, false, false, false, false, false, true, true}, false, false},
        {3, 0, {false, false, false, false, false, false, false, false}, false, false},
    };
    for (const Case& c : cases)
    {
        GameGlobals::DriveModeOption = c.extra;
        Ref<ControlLayoutEditor> editor(MakeEditor(c.scheme));
        const std::vector<bool> shown = {Shown(editor->control1.Get()),     Shown(editor->control2.Get()),
                                         Shown(editor->control3.Get()),     Shown(editor->setCControl6.Get()),
                                         Shown(editor->setCControl7.Get()), Shown(editor->setBControl0.Get()),
                                         Shown(editor->control4.Get()),     Shown(editor->control5.Get())};
        EXPECT_EQ(shown, c.shown) << c.scheme << " " << c.extra;
        EXPECT_EQ(Ref<ke::GameObject>(editor->tiltSlider->GetGameObject())->get_activeSelf(), c.tilt)
            << c.scheme;
        EXPECT_EQ(Ref<ke::GameObject>(editor->setCSlider->GetGameObject())->get_activeSelf(), c.setC)
            << c.scheme;
        // The depth raise reaches the shown widgets only.
        EXPECT_EQ(editor->control3->GetDepth(), c.scheme == 3 ? 3 : 93) << c.scheme;
        // C6 belongs to scheme 2 alone, so it is raised by 90 there and keeps its 3 in the other
        // rows.
        EXPECT_EQ(editor->setCControl6->GetDepth(), c.scheme == 2 ? 93 : 3) << c.scheme;
        // The hint only in the menus and not for scheme 3.
        EXPECT_EQ(PopupShown(), c.scheme != 3) << c.scheme;
        // The hint of this pass would otherwise still be found by the next probe, and scheme 3
        // would seem to show one.
        game::PopupManager::s_Instance = nullptr;
    }
}

TEST_F(LayoutEditorTest, StoredRectanglesArePlacedWithTheirSizesTruncated)
{
    // The rectangles are stored before the editor is made, because it places its widgets once, at
    // its start. Only two controls of set B are stored, so a third one can show that the rest
    // still fall back to their defaults.
    ControlLayout::SetSetBControl0(-300.5f, -200.25f, 120.0f, 80.0f);
    ControlLayout::SetSetBControl4(10.0f, 20.0f, 60.0f, 70.0f);
    Ref<ControlLayoutEditor> editor(MakeEditor(1));
    EXPECT_EQ(Placed(editor->setBControl0.Get()), (Rect{-300.5f, -200.25f, 120, 80}));
    EXPECT_EQ(Placed(editor->control4.Get()), (Rect{10.0f, 20.0f, 60, 70}));
    EXPECT_EQ(Placed(editor->control1.Get()), RectOf(ControlLayout::GetSetBControl1())) << "the default";
    // Sizes truncate toward zero.
    editor->PlaceControl5(-1.5f, 2.5f, 60.9f, 70.99f);
    // Only the sizes lose their fraction, 60.9 to 60 and 70.99 to 70; the position keeps its -1.5
    // and 2.5.
    EXPECT_EQ(Placed(editor->control5.Get()), (Rect{-1.5f, 2.5f, 60, 70}));
}

TEST_F(LayoutEditorTest, SaveStoresTheSchemesControlsAndReportsForEveryScheme)
{
    // One rectangle for each widget in the order of the array below, each with a size of its own,
    // so a control saved under another's name is noticed. Index 3 and 4 are C6 and C7, 5 is B0, 6
    // and 7 are controls 4 and 5.
    const Rect moved[] = {{-400, -300, 101, 81}, {-200, -300, 102, 82}, {0, -300, 103, 83},
                          {100, -250, 104, 84},  {200, -250, 105, 85},  {300, -250, 106, 86},
                          {-100, 0, 107, 87},    {150, 0, 108, 88}};
    for (int32_t scheme = 0; scheme < 4; ++scheme)
    {
        // The record is emptied for each scheme; otherwise the checks that set B is untouched and
        // that scheme 3 stores nothing would see the values of an earlier pass.
        ControlLayout::Node = nullptr;
        saves->calls = 0;
        GameGlobals::RacePhase = 1; // no hint in the way
        Ref<ControlLayoutEditor> editor(MakeEditor(scheme));
        uikit::UIWidget* widgets[] = {editor->control1.Get(),     editor->control2.Get(),
                                      editor->control3.Get(),     editor->setCControl6.Get(),
                                      editor->setCControl7.Get(), editor->setBControl0.Get(),
                                      editor->control4.Get(),     editor->control5.Get()};
        for (int i = 0; i < 8; ++i)
            Move(widgets[i], moved[i]);
        editor->Save();
        // The report comes exactly once, also for scheme 3, so whoever waits on the action to
        // leave the editor is not stuck there.
        EXPECT_EQ(saves->calls, 1) << scheme;
        switch (scheme)
        {
        case 0:
            EXPECT_EQ(RectOf(ControlLayout::GetSetAControl1()), moved[0]);
            EXPECT_EQ(RectOf(ControlLayout::GetSetAControl3()), moved[2]);
            // Controls 4 and 5 are hidden here, since the option is 0, but they are saved all the
            // same. Visibility decides what can be dragged, not what is stored; scheme 2 below
            // behaves alike.
            EXPECT_EQ(RectOf(ControlLayout::GetSetAControl4()), moved[6]);
            EXPECT_EQ(RectOf(ControlLayout::GetSetAControl5()), moved[7]);
            EXPECT_NE(RectOf(ControlLayout::GetSetBControl1()), moved[0]) << "set B untouched";
            break;
        case 1:
            EXPECT_EQ(RectOf(ControlLayout::GetSetBControl0()), moved[5]);
            EXPECT_EQ(RectOf(ControlLayout::GetSetBControl2()), moved[1]);
            EXPECT_EQ(RectOf(ControlLayout::GetSetBControl5()), moved[7]);
            break;
        case 2:
            EXPECT_EQ(RectOf(ControlLayout::GetSetCControl6()), moved[3]);
            EXPECT_EQ(RectOf(ControlLayout::GetSetCControl7()), moved[4]);
            EXPECT_EQ(RectOf(ControlLayout::GetSetCControl1()), moved[0]);
            EXPECT_EQ(RectOf(ControlLayout::GetSetCControl4()), moved[6]);
            break;
        default:
            EXPECT_EQ(ControlLayout::Node.Get(), nullptr) << "scheme 3 stores nothing";
            break;
        }
    }
}

TEST_F(LayoutEditorTest, ResetRestoresTheDefaultsAndTheSliders)
{
    // Defaults as the record gives them before anything is stored.
    const Rect defaultA1 = RectOf(ControlLayout::GetSetAControl1());
    // The defaults are read while nothing is stored, then the record is dropped so that the editor
    // starts from an empty one.
    const Rect defaultC6 = RectOf(ControlLayout::GetSetCControl6());
    ControlLayout::Node = nullptr;
    GameGlobals::RacePhase = 1;

    Ref<ControlLayoutEditor> editor(MakeEditor(0));
    Move(editor->control1.Get(), {5, 6, 150, 120});
    editor->Save();
    // The slider's own value and the global behind it are set separately, so the reset has to
    // restore both: each goes from 50 back to 30.
    editor->tiltSlider->SetValue(50.0f);
    ControlLayoutEditor::OnTiltSliderChanged(50.0f);
    EXPECT_EQ(GameGlobals::TouchSteerRange, 50.0f);
    editor->OnResetPressed(); // in a race: at once, nothing asked
    EXPECT_FALSE(PopupShown());
    // A reset has to reach the record as well as the widget on screen. If only one were restored,
    // the next save or the next start would bring the old rectangle back.
    EXPECT_EQ(RectOf(ControlLayout::GetSetAControl1()), defaultA1);
    EXPECT_EQ(Placed(editor->control1.Get()), defaultA1);
    EXPECT_EQ(editor->tiltSlider->GetValue(), 30.0f);
    EXPECT_EQ(GameGlobals::TouchSteerRange, 30.0f);

    // A second editor, for scheme 2, is made while the phase is still 1. It shows no hint, so the
    // popup found further down can only be the confirmation.
    Ref<ControlLayoutEditor> setC(MakeEditor(2));
    Move(setC->setCControl6.Get(), {5, 6, 150, 120});
    setC->Save();
    ControlLayoutEditor::OnSetCSliderChanged(140.0f);
    EXPECT_EQ(GameGlobals::SteerResponse, 140.0f);
    // In the menus the reset waits for the yes.
    GameGlobals::RacePhase = 0;
    game::PopupManager::s_Instance = nullptr;
    setC->OnResetPressed();
    ASSERT_TRUE(PopupShown());
    // With the question still open, the saved rectangle is untouched; it changes only when the
    // primary button is pressed, and then at once, with no frame in between.
    EXPECT_EQ(RectOf(ControlLayout::GetSetCControl6()), (Rect{5, 6, 150, 120}));
    game::PopupManager::GetInstance()->LiveWindow()->OnPrimaryButton();
    EXPECT_EQ(RectOf(ControlLayout::GetSetCControl6()), defaultC6);
    EXPECT_EQ(setC->setCSlider->GetValue(), 100.0f);
    EXPECT_EQ(GameGlobals::SteerResponse, 100.0f);

    // Scheme 3 resets nothing.
    GameGlobals::RacePhase = 1;
    Ref<ControlLayoutEditor> none(MakeEditor(3));
    // A value of set A is stored after this editor has started and must survive: a reset under
    // scheme 3 must not clear the sets of the other schemes.
    ControlLayout::SetSetAControl2(1, 2, 30, 40);
    none->ResetToDefaults();
    EXPECT_EQ(RectOf(ControlLayout::GetSetAControl2()), (Rect{1, 2, 30, 40}));
}

TEST_F(LayoutEditorTest, TheEditorScreenLeavesToSceneSixWithOrWithoutSaving)
{
    servicestest::ScopedLevelLoadRecorder loads;
    GameGlobals::RacePhase = 1;
    Ref<ControlLayoutEditor> editor(MakeEditor(0));
    Ref<game::ControlLayoutEditorScreen> screen(
        AddBehaviour<game::ControlLayoutEditorScreen>(MakeObject("EditorScreen")));
    // The editor is handed over before the frames run, because the screen's start hooks its own
    // leaving to the editor's save.
    screen->editor = editor;
    RunFrames(40); // started and faded in
    ASSERT_NE(editor->onSaved.Get(), nullptr);
    const Rect defaultA1 = RectOf(ControlLayout::GetSetAControl1());
    Move(editor->control1.Get(), {7, 8, 140, 110});
    editor->Save(); // runs SaveAndLeave
    RunFrames(45);
    EXPECT_EQ(servicestest::ScopedLevelLoadRecorder::Names(), std::vector<std::string>{t::kSceneNames[6]});
    // Leave after a reset: the defaults stay in the in-memory record.
    servicestest::ScopedLevelLoadRecorder::Loads().clear();
    // The first way out has already moved the navigator and faded the screen. Both are put back by
    // hand so that the second one starts from the editor's scene with a clear screen.
    game::SceneNavigator::CurrentScene = game::SceneId(7);
    game::ScreenFader::GetInstance()->SetOpacity(0.0f);
    editor->ResetToDefaults();
    screen->Leave();
    RunFrames(45);
    EXPECT_EQ(servicestest::ScopedLevelLoadRecorder::Names(), std::vector<std::string>{t::kSceneNames[6]});
    // The save stored 7, 8, 140 x 110; the reset replaced it, and leaving without a save does not
    // bring it back.
    EXPECT_EQ(RectOf(ControlLayout::GetSetAControl1()), defaultA1);
}
TEST_F(LayoutEditorTest, TheBuiltScenesButtonsSaveResetAndLeave)
{
    servicestest::ScopedLevelLoadRecorder loads;
    GameGlobals::RacePhase = 1;
    // The scheme has to be set before the scene is built, since the editor inside it reads it when
    // the frames run.
    GameGlobals::ControlScheme = 2;
    Ref<game::ControlLayoutEditorScreen> screen(game::BuildControlLayoutEditorScene(hooks));
    RunFrames(40);
    Ref<ControlLayoutEditor> editor(screen->editor);
    ASSERT_NE(editor->onSaved.Get(), nullptr);
    EXPECT_TRUE(Shown(editor->setCControl6.Get()));
    EXPECT_TRUE(Ref<ke::GameObject>(editor->setCSlider->GetGameObject())->get_activeSelf());
    // Finds a button by its name directly under the screen and runs its click delegates. The
    // assertion returns from this lambda alone, so after a missing button the test goes on with
    // its next check.
    const auto click = [&](const char* name)
    {
        Ref<ke::Transform> button(Ref<ke::Transform>(screen->GetTransform())->Find(S(name)));
        ASSERT_NE(button.Get(), nullptr) << name;
        uikit::EventDelegate::Execute(
            Ref<ke::GameObject>(button->GetGameObject())->GetComponent<uikit::UIButton>()->onClick.Get());
    };
    const Rect defaultC7 = RectOf(ControlLayout::GetSetCControl7());
    Move(editor->setCControl7.Get(), {-9, -9, 99, 99});
    click("SaveButton");
    // Checked before further frames run: the button stores the rectangle immediately, and only the
    // change of scene waits for the fade.
    EXPECT_EQ(RectOf(ControlLayout::GetSetCControl7()), (Rect{-9, -9, 99, 99}));
    RunFrames(45);
    EXPECT_EQ(servicestest::ScopedLevelLoadRecorder::Names(), std::vector<std::string>{t::kSceneNames[6]});
    // The recorder only notes the load, so the built scene is still there and its reset button can
    // be tried after leaving.
    click("ResetButton"); // in a race: at once
    EXPECT_EQ(RectOf(ControlLayout::GetSetCControl7()), defaultC7);
}

// Without the touch tracker a control neither follows touches nor is held inside the area; with one it is
// held there from its first frame.
TEST_F(LayoutEditorTest, AControlWithoutTheTrackerStaysWhereItIs)
{
    // The tracker is cleared before the control is made, because a control looks it up once, at
    // its start.
    game::TouchTracker::Instance = nullptr;
    const auto control = [this](const char* name)
    {
        Ref<ke::GameObject> object(hooks.makeObject(name));
        Ref<uikit::UISprite> sprite(object->AddComponent<uikit::UISprite>());
        sprite->SetDimensions(100.0f, 80.0f);
        // Far outside the area on both axes, so that being held inside it is unmistakable.
        Ref<ke::Transform>(sprite->GetTransform())->set_localPosition(ke::Vector3{5000.0f, -5000.0f, 0.0f});
        object->AddComponent<game::DraggableControl>();
        return sprite.Get();
    };
    Ref<uikit::UIWidget> alone(control("Alone"));
    RunFrames(2);
    EXPECT_EQ(Placed(alone.Get()), (Rect{5000.0f, -5000.0f, 100, 80}));
    AddBehaviour<game::TouchTracker>(MakeObject("Tracker"));
    Ref<uikit::UIWidget> tracked(control("Tracked"));
    RunFrames(2);
    // Half the 1024 x 768 area less half the 100 x 80 control: 512 - 50 = 462 to the right and 384
    // - 40 = 344 down. The whole control stays inside, not just its centre.
    EXPECT_EQ(Placed(tracked.Get()), (Rect{462.0f, -344.0f, 100, 80}));
    EXPECT_EQ(Placed(alone.Get()), (Rect{5000.0f, -5000.0f, 100, 80})) << "its tracker was taken at start";
    // TearDown does not reset this static, so the test clears it itself; the tracker's object does
    // not outlive the test.
    game::TouchTracker::Instance = nullptr;
}
} // namespace
} // namespace layouteditortest
