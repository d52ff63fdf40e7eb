// The garage slot dots built from a dot prefab made in code (a dot with a filled-mark sprite child and a
// colour tween): one dot per slot of the capacity at start, filled dots for the owned cars, the pulse on
// the car on show only (enabled and playing forward from white, the others reset and disabled), counts
// stored before the start, a current index past the capacity, and a missing prefab.

#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Widgets/GarageSlotIndicator.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace garageslotindicatortest
{
namespace
{
namespace t = game::texts;
using game::GarageSlotDot;
using game::GarageSlotIndicator;
using game::PlayerAccount;

class GarageSlotIndicatorTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        PlayerAccount::EnsureInitialized();
        PlayerAccount::Reset();
        ::GameObject& prefab = MakeObject("Slot dot");
        ::GameObject& mark = MakeObject("Filled");
        mark.GetTransform().SetParent(&prefab.GetTransform());
        GarageSlotDot* dot = AddBehaviour<GarageSlotDot>(prefab);
        dot->filledMark = AddBehaviour<uikit::UISprite>(mark);
        uikit::TweenColor* pulse = AddBehaviour<uikit::TweenColor>(prefab);
        pulse->from = kavraengine::Color::White();
        pulse->to = kavraengine::Color{1.0f, 0.5f, 0.0f, 1.0f};
        pulse->set_enabled(false);
        dot->pulseTween = pulse;
        AddResource(t::kGarageSlotDotPrefab, prefab);
        ::GameObject& row = MakeObject("Slots");
        grid = AddBehaviour<uikit::UIGrid>(row);
        indicator = AddBehaviour<GarageSlotIndicator>(row);
        indicator->dotGrid = grid;
    }
    void TearDown() override
    {
        PlayerAccount::Reset();
        MenuWidgetTest::TearDown();
    }
    GarageSlotDot* Dot(int index)
    {
        return vantor::Ref<GarageSlotIndicator::DotList>(indicator->dots)->At(index).Get();
    }
    static bool MarkShown(GarageSlotDot* dot)
    {
        return vantor::Ref<kavraengine::GameObject>(
                   vantor::Ref<uikit::UIWidget>(dot->filledMark)->GetGameObject())
            ->get_activeSelf();
    }
    static bool Pulsing(GarageSlotDot* dot)
    {
        vantor::Ref<uikit::TweenColor> pulse(dot->pulseTween);
        return pulse->get_enabled() && pulse->IsForward();
    }

    uikit::UIGrid* grid = nullptr;
    GarageSlotIndicator* indicator = nullptr;
};

TEST_F(GarageSlotIndicatorTest, ThreeSlotsTwoCarsTheSecondOnShow)
{
    PlayerAccount::GarageSlots = 3;
    indicator->SetFilledCount(2); // before the start: stored, no dots touched
    indicator->SetCurrent(1);
    EXPECT_EQ(vantor::Ref<GarageSlotIndicator::DotList>(indicator->dots)->Count(), 0);
    RunFrame();
    ASSERT_EQ(vantor::Ref<GarageSlotIndicator::DotList>(indicator->dots)->Count(), 3);
    EXPECT_EQ(vantor::Ref<uikit::UIGrid>(grid)->GetChildList()->Count(), 3);
    const bool filled[] = {true, true, false};
    const bool current[] = {false, true, false};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Dot(i)->IsFilled(), filled[i]) << i;
        EXPECT_EQ(MarkShown(Dot(i)), filled[i]) << i;
        EXPECT_EQ(Dot(i)->IsCurrent(), current[i]) << i;
        EXPECT_EQ(Pulsing(Dot(i)), current[i]) << i;
    }
    // The pulse runs over the frames; the still dots stay at their beginning.
    RunFrames(20);
    EXPECT_GT(vantor::Ref<uikit::TweenColor>(Dot(1)->pulseTween)->GetTweenFactor(), 0.0f);
    EXPECT_EQ(vantor::Ref<uikit::TweenColor>(Dot(2)->pulseTween)->GetTweenFactor(), 0.0f);
    // Showing the first car moves the pulse: the second dot is reset to white and stops.
    indicator->SetCurrent(0);
    EXPECT_TRUE(Pulsing(Dot(0)));
    EXPECT_FALSE(Pulsing(Dot(1)));
    EXPECT_EQ(vantor::Ref<uikit::TweenColor>(Dot(1)->pulseTween)->GetTweenFactor(), 0.0f);
}

TEST_F(GarageSlotIndicatorTest, ACurrentIndexAtOrPastTheCapacityPulsesNoDot)
{
    PlayerAccount::GarageSlots = 3;
    RunFrame();
    for (int index : {3, 7, -1})
    {
        indicator->SetCurrent(index);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(Pulsing(Dot(i))) << index << ", dot " << i;
    }
    // The row keeps the capacity it started with.
    PlayerAccount::GarageSlots = 5;
    indicator->Refresh();
    EXPECT_EQ(vantor::Ref<GarageSlotIndicator::DotList>(indicator->dots)->Count(), 3);
}

TEST_F(GarageSlotIndicatorTest, WithoutTheDotPrefabNoDotIsBuiltAndOneLineSaysSo)
{
    ResetResources();
    PlayerAccount::GarageSlots = 3;
    ScopedLogCapture log;
    RunFrame();
    EXPECT_EQ(vantor::Ref<GarageSlotIndicator::DotList>(indicator->dots)->Count(), 0);
    int lines = 0;
    for (const std::string& text : log.Texts())
        lines += text.find("GarageSlotIndicator") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
    indicator->SetFilledCount(2);
}
} // namespace
} // namespace garageslotindicatortest
