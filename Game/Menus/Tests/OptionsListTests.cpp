// The options list on objects built in code with its row and button prefabs in the resources: opening
// changes nothing and shows the stored settings, each row writes its setting at once (the frame rate into
// the engine), the sixth language is language 6, a stored language not offered, the done button's release,
// and a row prefab without its selector.

#include "Game/App/Globals/GameGlobals.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Screens/OptionsScreens.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Tests/Support/WidgetRecorder.h"
#include "Game/Menus/Widgets/Buttons.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace optionslisttest
{
namespace
{
namespace ke = kavraengine;
using game::GameGlobals;
using game::OptionSelector;
using menustest::WidgetRecorder;
using servicestest::Utf8;

// Drives the options list through its row selectors and checks the game's static settings and the
// engine's target frame rate directly. Those are shared by the whole process, so this struct
// copies them before a test sets its own values and puts them back afterwards. A test registers
// the row and button prefabs, makes the screen and then runs a frame, in which the screen starts
// and builds its rows from the prefabs. Rows can be fetched only after that frame.
struct StoredSettings
{
    // Some names differ from the settings they hold: camera keeps DetailLevel, unit keeps
    // GaugeStyle, extra keeps DriveModeOption and roll keeps CameraTiltOption.
    int32_t frameRate = 0, quality = 0, camera = 0, unit = 0, extra = 0, language = 0, target = 0;
    bool roll = false;
    void Capture()
    {
        frameRate = GameGlobals::FrameRateOption;
        quality = GameGlobals::GraphicsLevel;
        camera = GameGlobals::DetailLevel;
        unit = GameGlobals::GaugeStyle;
        roll = GameGlobals::CameraTiltOption;
        extra = GameGlobals::DriveModeOption;
        language = GameGlobals::LanguageIndex;
        // Kept apart from the frame rate option, because the two need not agree: the tests run
        // with option 1 and a target of 45.
        target = ke::Application::get_targetFrameRate();
    }
    void Restore() const
    {
        GameGlobals::FrameRateOption = frameRate;
        GameGlobals::GraphicsLevel = quality;
        GameGlobals::DetailLevel = camera;
        GameGlobals::GaugeStyle = unit;
        GameGlobals::CameraTiltOption = roll;
        GameGlobals::DriveModeOption = extra;
        GameGlobals::LanguageIndex = language;
        // Setting the option alone does not reach the engine, so its target is put back
        // separately.
        ke::Application::set_targetFrameRate(target);
    }
};

// Fixture with known settings and helpers for the prefabs, the screen and its rows. The helpers
// fill only the fields the list needs.
class OptionsListTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        // Must come before the assignments below, or the test's own values would be restored at
        // the end.
        stored.Capture();
        WidgetRecorder::calls.clear();
        // Tests rely on these starting values: they are the indices the rows show on opening, with
        // the camera tilt's true shown as entry 1.
        GameGlobals::FrameRateOption = 1;
        GameGlobals::GraphicsLevel = 2;
        GameGlobals::DetailLevel = 0;
        GameGlobals::GaugeStyle = 1;
        GameGlobals::CameraTiltOption = true;
        GameGlobals::DriveModeOption = 0;
        GameGlobals::LanguageIndex = 0;
        // 45 is neither of the rates the frame rate row sets (30 and 60), so any write during
        // opening shows up.
        ke::Application::set_targetFrameRate(45);
    }
    void TearDown() override
    {
        stored.Restore();
        WidgetRecorder::calls.clear();
        MenuWidgetTest::TearDown();
    }
    // Without the selector the row is a bare object, still registered under the same path, so that
    // it loads but cannot be used.
    void AddRowPrefab(bool withSelector)
    {
        ::GameObject& row = MakeObject("OptionRow");
        if (withSelector)
        {
            ::GameObject& inner = Child(row, "Selector");
            // The selector sits on a child and not on the row itself, so it has to be searched for
            // below the row's root.
            OptionSelector* selector = AddBehaviour<OptionSelector>(inner);
            ::GameObject& value = Child(inner, "Value");
            selector->valueLabel = AddBehaviour<uikit::UILabel>(value);
            // Both tweens share the object of the value label, so fading and sliding move the text
            // and leave title and arrows alone.
            selector->fadeTween = AddBehaviour<uikit::TweenAlpha>(value);
            selector->slideTween = AddBehaviour<uikit::TweenPosition>(value);
            selector->titleLabel = AddBehaviour<uikit::UILabel>(Child(inner, "Title"));
            selector->prevArrow = TransformOf(Child(inner, "Prev"));
            selector->nextArrow = TransformOf(Child(inner, "Next"));
        }
        AddResource(game::texts::kOptionRowPrefabPath, row);
    }
    // The button needs the event trigger next to it, as its press and release arrive through the
    // trigger's delegates.
    void AddButtonPrefab()
    {
        ::GameObject& object = MakeObject("MenuButton");
        AddBehaviour<uikit::UIEventTrigger>(object);
        game::PressReleaseButton* button = AddBehaviour<game::PressReleaseButton>(object);
        button->label = AddBehaviour<uikit::UILabel>(Child(object, "Label"));
        AddResource(game::texts::kMenuButtonPrefabPath, object);
    }
    // The screen with its grid and scroll view; started in the next frame.
    game::OptionsListScreen* MakeScreen()
    {
        ::GameObject& root = MakeObject("Options");
        game::OptionsListScreen* screen = AddBehaviour<game::OptionsListScreen>(root);
        ::GameObject& view = Child(root, "View");
        AddBehaviour<uikit::UIPanel>(view)->SetClipping(uikit::Clipping::SoftClip);
        screen->scrollView = AddBehaviour<uikit::UIScrollView>(view);
        // Kept in the fixture because Row and the child counts go through it; MakeScreen must
        // therefore run first.
        gridObject = &Child(view, "Grid");
        screen->grid = AddBehaviour<uikit::UIGrid>(*gridObject);
        return screen;
    }
    // Zero-based, in list order. The row must exist already, since neither the child nor its
    // wrapper is checked.
    OptionSelector* Row(int i)
    {
        ::GameObject& row = gridObject->GetTransform().GetChild(size_t(i)).GetGameObject();
        return static_cast<ke::GameObject*>(ScriptingWrapperForObject(&row))
            ->GetComponentInSelfOrChildren<OptionSelector>();
    }

    StoredSettings stored;
    ::GameObject* gridObject = nullptr;
};

TEST_F(OptionsListTest, OpeningShowsTheStoredSettingsAndChangesNothing)
{
    AddRowPrefab(true);
    AddButtonPrefab();
    MakeScreen();
    // The first frame builds the rows. The second lets the end-of-frame wait pass, after which the
    // grid has its drag component.
    RunFrames(2);
    ASSERT_EQ(gridObject->GetTransform().GetChildrenCount(), 7u);
    EXPECT_EQ(ke::Application::get_targetFrameRate(), 45);
    // In row order: frame rate, graphics, detail, gauge, camera tilt (on is entry 1), drive mode,
    // language.
    const int32_t expected[] = {1, 2, 0, 1, 1, 0, 0};
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(Row(i)->GetIndex(), expected[i]) << i;
        EXPECT_EQ(Row(i)->width, 240) << i;
    }
    EXPECT_EQ(Utf8(Row(6)->GetTitle()), game::texts::kOptionsLanguageTitle);
    EXPECT_EQ(Row(6)->texts->Count(), 7);
    EXPECT_EQ(GameGlobals::GraphicsLevel, 2);
    EXPECT_TRUE(GameGlobals::CameraTiltOption);
    // The grid got its collider and drag component after the end-of-frame wait.
    auto* grid = static_cast<ke::GameObject*>(ScriptingWrapperForObject(gridObject));
    EXPECT_NE(grid->GetComponent<uikit::UIDragScrollView>(), nullptr);
}

// Steps the rows both ways, including past their ends, and expects the static to have changed by
// the time the call returns, without another frame.
TEST_F(OptionsListTest, RowsWriteTheirSettingsAtOnce)
{
    AddRowPrefab(true);
    AddButtonPrefab();
    MakeScreen();
    RunFrame();
    // From entry 1 of two, Next wraps round to 0, which is 30 frames; Previous then wraps back to
    // 1, which is 60.
    Row(0)->Next();
    EXPECT_EQ(GameGlobals::FrameRateOption, 0);
    EXPECT_EQ(ke::Application::get_targetFrameRate(), 30);
    Row(0)->Previous();
    EXPECT_EQ(GameGlobals::FrameRateOption, 1);
    EXPECT_EQ(ke::Application::get_targetFrameRate(), 60);
    // Three entries: Next goes from 2 round to 0 here, and the detail row below goes from 0 back
    // to 2.
    Row(1)->Next();
    EXPECT_EQ(GameGlobals::GraphicsLevel, 0);
    Row(2)->Previous();
    EXPECT_EQ(GameGlobals::DetailLevel, 2);
    Row(3)->Next();
    EXPECT_EQ(GameGlobals::GaugeStyle, 0);
    // The tilt starts on, which is entry 1, so Next wraps to entry 0 and turns it off.
    Row(4)->Next();
    EXPECT_FALSE(GameGlobals::CameraTiltOption);
    Row(5)->Next();
    EXPECT_EQ(GameGlobals::DriveModeOption, 1);
    // The sixth language offered is language 6 (5 is not offered).
    Row(6)->SetIndex(5);
    EXPECT_EQ(GameGlobals::LanguageIndex, 6);
    // The entry after it, position 6, is language 7: past the gap the language number is one above
    // the position.
    Row(6)->Next();
    EXPECT_EQ(GameGlobals::LanguageIndex, 7);
}

TEST_F(OptionsListTest, CameraRollOffShowsTheFirstEntry)
{
    // Changed after SetUp but before the frame that starts the screen, which reads the setting
    // then.
    GameGlobals::CameraTiltOption = false;
    AddRowPrefab(true);
    AddButtonPrefab();
    MakeScreen();
    RunFrame();
    EXPECT_EQ(Row(4)->GetIndex(), 0);
    EXPECT_FALSE(GameGlobals::CameraTiltOption);
}

TEST_F(OptionsListTest, AStoredLanguageNotOfferedShowsTheFirstAndKeepsTheSetting)
{
    // 5 is the number the list leaves out, so no row position matches it.
    GameGlobals::LanguageIndex = 5;
    AddRowPrefab(true);
    AddButtonPrefab();
    MakeScreen();
    ScopedLogCapture log;
    RunFrame();
    EXPECT_EQ(Row(6)->GetIndex(), 0);
    EXPECT_EQ(Utf8(Row(6)->valueLabel->GetText()), Utf8(Row(6)->texts->At(0).Get()));
    // Falling back to the first entry concerns the display alone. Writing it back would change the
    // player's language just by opening the screen.
    EXPECT_EQ(GameGlobals::LanguageIndex, 5);
}

TEST_F(OptionsListTest, TheDoneButtonSitsUnderTheScreenAndRunsOnDoneOnRelease)
{
    AddRowPrefab(true);
    AddButtonPrefab();
    game::OptionsListScreen* screen = MakeScreen();
    // Set before the frames run, so it is in place when the screen builds its button.
    screen->onDone = WidgetRecorder::Action("done");
    RunFrames(2);
    vantor::Ref<ke::Transform> screenTransform(screen->GetTransform());
    // The view was there from the start; the button comes second, as a child of the screen and not
    // of the scrolling grid.
    ASSERT_EQ(screenTransform->get_childCount(), 2);
    vantor::Ref<ke::Transform> button(screenTransform->GetChild(1));
    EXPECT_EQ(button->get_localPosition().y, -400.0f);
    vantor::Ref<uikit::UIEventTrigger> trigger(
        vantor::Ref<ke::GameObject>(button->GetGameObject())->GetComponent<uikit::UIEventTrigger>());
    // The delegates are run by hand: the press must record nothing, and the action comes with the
    // release.
    uikit::EventDelegate::Execute(trigger->onPress.Get());
    EXPECT_EQ(WidgetRecorder::Take(), "");
    uikit::EventDelegate::Execute(trigger->onRelease.Get());
    EXPECT_EQ(WidgetRecorder::Take(), "done");
}

TEST_F(OptionsListTest, ARowPrefabWithoutItsSelectorSkipsTheRows)
{
    AddRowPrefab(false);
    // The button prefab is sound, so what goes wrong is down to the row alone.
    AddButtonPrefab();
    MakeScreen();
    ScopedLogCapture log;
    RunFrame();
    // The rows are given up without leaving half-built objects in the grid, and the target of 45
    // is not touched either.
    EXPECT_EQ(gridObject->GetTransform().GetChildrenCount(), 0u);
    EXPECT_NE(log.All().find(game::texts::kOptionRowWithoutSelectorLog), std::string::npos);
    EXPECT_EQ(ke::Application::get_targetFrameRate(), 45);
}
} // namespace
} // namespace optionslisttest
