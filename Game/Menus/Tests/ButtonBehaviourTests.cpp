// The small prefab behaviours: the press-release button's own lists in place of the prefab's, the check
// box that notifies even for its current value, the slide toggle that turns back from where it is, and the
// blinker's 2 s shown, 1 s hidden rhythm.

#include "Game/App/Tween/Tween.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Tests/Support/WidgetRecorder.h"
#include "Game/Menus/Widgets/Buttons.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace buttonbehaviourtest
{
namespace
{
namespace ke = kavraengine;
using menustest::WidgetRecorder;
using servicestest::S;
using servicestest::Utf8;

class ButtonBehaviourTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        WidgetRecorder::calls.clear();
    }
    void TearDown() override
    {
        game::TweenManager::Teardown();
        WidgetRecorder::calls.clear();
        MenuWidgetTest::TearDown();
    }
    static ke::Vector3 Local(::GameObject& object)
    {
        const Vector3f p = object.GetTransform().GetLocalPosition();
        return ke::Vector3{p.x, p.y, p.z};
    }
    static float WorldX(::GameObject& object) { return object.GetTransform().GetPosition().x; }
};

TEST_F(ButtonBehaviourTest, PressReleaseButtonReplacesThePrefabsListsWithItsOwn)
{
    ::GameObject& object = MakeObject("Button");
    auto* trigger = AddBehaviour<uikit::UIEventTrigger>(object);
    auto* button = AddBehaviour<game::PressReleaseButton>(object);
    // What the prefab had before start-up.
    uikit::EventDelegate::Add(trigger->onPress.Get(), WidgetRecorder::Action("prefab press"));
    uikit::EventDelegate::Add(trigger->onRelease.Get(), WidgetRecorder::Action("prefab release"));
    button->onPress = WidgetRecorder::Action("press");
    button->onRelease = WidgetRecorder::Action("release");
    RunFrame();
    ASSERT_EQ(trigger->onPress->Count(), 1);
    ASSERT_EQ(trigger->onRelease->Count(), 1);
    uikit::EventDelegate::Execute(trigger->onPress.Get());
    uikit::EventDelegate::Execute(trigger->onRelease.Get());
    EXPECT_EQ(WidgetRecorder::Take(), "press; release");
    // Without callbacks nothing runs and nothing fails.
    button->onPress = nullptr;
    button->onRelease = nullptr;
    uikit::EventDelegate::Execute(trigger->onPress.Get());
    uikit::EventDelegate::Execute(trigger->onRelease.Get());
    EXPECT_EQ(WidgetRecorder::Take(), "");
}

TEST_F(ButtonBehaviourTest, LabelsOfTheButtonAndTheBox)
{
    ::GameObject& object = MakeObject("Row");
    auto* label = AddBehaviour<uikit::UILabel>(object);
    auto* button = AddBehaviour<game::PressReleaseButton>(object);
    auto* box = AddBehaviour<game::CheckBox>(object);
    button->label = label;
    box->label = label;
    box->checkMark = TransformOf(object);
    button->SetLabel(S("GO"));
    EXPECT_EQ(Utf8(box->GetLabel()), "GO");
    box->SetLabel(S("ROLL"));
    EXPECT_EQ(Utf8(button->GetLabel()), "ROLL");
}

TEST_F(ButtonBehaviourTest, CheckBoxNotifiesEveryValueAndShowsItsMark)
{
    ::GameObject& object = MakeObject("Box");
    ::GameObject& mark = MakeObject("Mark");
    mark.GetTransform().SetParent(&object.GetTransform());
    auto* box = AddBehaviour<game::CheckBox>(object);
    box->checkMark = TransformOf(mark);
    RunFrame();
    EXPECT_FALSE(mark.IsSelfActive());
    box->onChanged = WidgetRecorder::Bool("changed");
    box->SetChecked(false);
    box->SetChecked(true);
    EXPECT_TRUE(mark.IsSelfActive());
    box->SetChecked(true);
    box->Toggle();
    EXPECT_FALSE(box->IsChecked());
    EXPECT_FALSE(mark.IsSelfActive());
    EXPECT_EQ(WidgetRecorder::Take(), "changed false; changed true; changed true; changed false");
    // Without a callback the value still changes.
    box->onChanged = nullptr;
    box->Toggle();
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(mark.IsSelfActive());
}

TEST_F(ButtonBehaviourTest, CheckBoxStartsWithTheMarkOfItsStoredValue)
{
    ::GameObject& object = MakeObject("Box");
    ::GameObject& mark = MakeObject("Mark");
    mark.GetTransform().SetParent(&object.GetTransform());
    auto* box = AddBehaviour<game::CheckBox>(object);
    box->checkMark = TransformOf(mark);
    box->isChecked = true;
    mark.Deactivate();
    RunFrame();
    EXPECT_TRUE(mark.IsSelfActive());
}

TEST_F(ButtonBehaviourTest, TweenToggleGoesToTheSecondPositionFirstAndTurnsBackFromWhereItIs)
{
    ::GameObject& object = MakeObject("Panel");
    auto* toggle = AddBehaviour<game::TweenToggle>(object);
    toggle->firstPosition = ke::Vector3{0.0f, 0.0f, 0.0f};
    toggle->secondPosition = ke::Vector3{100.0f, 0.0f, 0.0f};
    RunFrame();
    ASSERT_NE(game::TweenManager::s_Instance.Get(), nullptr);
    toggle->Toggle();
    EXPECT_TRUE(toggle->atSecond);
    RunFrames(30);
    const float half = WorldX(object);
    // Quartic ease-out: most of the way after half the time, not there yet.
    EXPECT_GT(half, 85.0f);
    EXPECT_LT(half, 99.0f);
    toggle->Toggle();
    EXPECT_FALSE(toggle->atSecond);
    // The first slide was stopped where it was, not completed.
    RunFrame();
    EXPECT_LE(WorldX(object), half);
    EXPECT_GT(WorldX(object), half - 10.0f);
    RunFrames(65);
    EXPECT_NEAR(WorldX(object), 0.0f, 1e-3f);
    toggle->Toggle();
    RunFrames(65);
    EXPECT_NEAR(WorldX(object), 100.0f, 1e-3f);
}

TEST_F(ButtonBehaviourTest, BlinkerHidesAfterTwoSecondsAndShowsAgainOneSecondLater)
{
    ::GameObject& object = MakeObject("Blink");
    object.GetTransform().SetLocalPosition(Vector3f(5.0f, 6.0f, 7.0f));
    AddBehaviour<game::Blinker>(object);
    // The frames in which the object changed between home and hidden.
    std::vector<std::pair<int, bool>> changes;
    bool hidden = false;
    for (int frame = 1; frame <= 400; ++frame)
    {
        RunFrame();
        const ke::Vector3 p = Local(object);
        const bool nowHidden = p.x == 9999.0f && p.y == 9999.0f && p.z == 9999.0f;
        if (!nowHidden)
        {
            ASSERT_EQ(p.x, 5.0f) << frame;
            ASSERT_EQ(p.z, 7.0f) << frame;
        }
        if (nowHidden != hidden)
            changes.emplace_back(frame, nowHidden);
        hidden = nowHidden;
    }
    // Start-up takes the home position in frame 1; the counter starts counting there.
    ASSERT_GE(changes.size(), 4u);
    EXPECT_TRUE(changes[0].second);
    EXPECT_NEAR(changes[0].first, 121, 1);
    EXPECT_FALSE(changes[1].second);
    // Each phase starts its counter from 0 in the frame of the change, so it lasts whole frames.
    EXPECT_NEAR(changes[1].first - changes[0].first, 60, 1);
    EXPECT_NEAR(changes[2].first - changes[1].first, 120, 1);
    EXPECT_NEAR(changes[3].first - changes[2].first, 60, 1);
}
} // namespace
} // namespace buttonbehaviourtest
