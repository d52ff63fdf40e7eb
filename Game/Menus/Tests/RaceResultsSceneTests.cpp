// The results scene as its builder lays it out: every reference of the screen wired, five rows with their
// tweens, the badge and the buttons hidden; then two rows of 100 through the scene's own widgets, from
// their appearing to the count and the Continue button's click, which plays the results panel away and
// the next panel in.

#include <iterator>
#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/RaceRoadPrefabs.h"
#include "Game/Menus/Scenes/RaceResultsScene.h"
#include "Game/Menus/Screens/RewardRevealScreen.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Widgets/Buttons.h"
#include "Game/Race/RaceController.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiTweens.h"

namespace raceresultsscenetest
{
namespace
{
namespace ke = kavraengine;
using game::RaceResultsScreen;
using servicestest::S;
using servicestest::Utf8;
using vantor::Ref;

// Works on the scene as the real builder makes it, so it checks the wiring between screen, widgets
// and buttons, whereas the tests of the screen alone put in their own widgets.
class RaceResultsSceneTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        FreshProfile();
        // Has to exist before the scene is built, because the results panel is placed under it.
        MakeObject(game::texts::kUiRootName);
        // With this flag set, Continue would go straight home and leave the panels alone, which is
        // not the path followed here.
        game::RaceController::firstRaceHelp = false;
        // The class initialiser runs before the list below is set, so that a first use later in
        // the test cannot run it after that.
        game::RewardRevealScreen::EnsureInitialized();
        game::RewardRevealScreen::PendingAchievements = game::Achievement::List::New();
        screen = game::BuildRaceResultsScene(game::CodePrefabHooks());
        // The tests drive the per-frame steps; the start-up (the car, the header) does not run.
        Ref<ke::GameObject>(screen->GetGameObject())->SetActive(false);
    }
    void TearDown() override
    {
        // Continue asks for an upload through this static; the request must not reach the next
        // test.
        game::ProfileSync::UploadNeeded = false;
        screen = nullptr;
        MenuWidgetTest::TearDown();
    }
    static ke::GameObject* ObjectOf(ke::Component* component)
    {
        return Ref<ke::Component>(component)->GetGameObject();
    }
    // Searches the scene by object name, so the names given by the builder are part of what is
    // tested.
    static ke::GameObject* Found(const char* name) { return ke::GameObject::Find(S(name)); }

    Ref<RaceResultsScreen> screen;
};

TEST_F(RaceResultsSceneTest, EveryReferenceIsWiredWithFiveRowsAndTheBadgeAndButtonsHidden)
{
    Ref<RaceResultsScreen> r = screen;
    // The position in this array is the number in the failure message, counted from 0: "part 5" is
    // the new record badge.
    ke::Object* const parts[] = {
        r->trackImage.Get(),   r->timeCaption.Get(),    r->bestCaption.Get(),       r->timeLabel.Get(),
        r->bestLabel.Get(),    r->newRecordBadge.Get(), r->resultsPanelTween.Get(), r->nextPanelTween.Get(),
        r->button1.Get(),      r->button2.Get(),        r->button3.Get(),           r->button4.Get(),
        r->totalLabel.Get(),   r->buttonsPanel.Get(),   r->tickSound.Get(),         r->rowDoneSound.Get(),
        r->rowShowSound.Get(), r->numberLabelA.Get(),   r->numberLabelB.Get(),      r->videoButton.Get()};
    for (size_t i = 0; i < std::size(parts); ++i)
        EXPECT_TRUE(ke::Object::Exists(parts[i])) << "part " << i;
    // Asserted, not just expected, because the loop below indexes both lists up to 4.
    ASSERT_EQ(screen->rowTitleLabels->Count(), 5);
    ASSERT_EQ(screen->rowAmountLabels->Count(), 5);
    for (int32_t row = 0; row < 5; ++row)
    {
        Ref<ke::GameObject> title(ObjectOf(screen->rowTitleLabels->At(row).Get()));
        // A title slides and fades in, so it needs both tweens; an amount only fades.
        EXPECT_NE(title->GetComponent<uikit::TweenPosition>(), nullptr) << row;
        EXPECT_NE(title->GetComponent<uikit::TweenAlpha>(), nullptr) << row;
        EXPECT_NE(Ref<ke::GameObject>(ObjectOf(screen->rowAmountLabels->At(row).Get()))
                      ->GetComponent<uikit::TweenAlpha>(),
                  nullptr)
            << row;
    }
    EXPECT_FALSE(Ref<ke::GameObject>(ObjectOf(screen->newRecordBadge.Get()))->get_activeSelf());
    EXPECT_FALSE(Ref<ke::GameObject>(ObjectOf(screen->buttonsPanel.Get()))->get_activeSelf());
    EXPECT_EQ(Ref<ke::Transform>(Ref<ke::GameObject>(Found("ResultsPanel"))->get_transform())->get_parent(),
              Ref<ke::GameObject>(Found(game::texts::kUiRootName))->get_transform());
}

TEST_F(RaceResultsSceneTest, TwoRowsComeInAreCountedAndContinuePlaysThePanelsOver)
{
    // The amounts are put in directly, without BuildRewardRows, so no track, mode or race time has
    // a part in the result.
    screen->rewardAmounts->Add(100);
    screen->rewardAmounts->Add(100);
    screen->ShowRows();
    for (int32_t row = 0; row < 2; ++row)
    {
        Ref<uikit::UILabel> amount = screen->rowAmountLabels->At(row);
        EXPECT_EQ(Utf8(amount->GetText()), std::string("100") + game::texts::kResultsAmountSuffix) << row;
        Ref<uikit::TweenPosition> slide(Ref<ke::GameObject>(ObjectOf(screen->rowTitleLabels->At(row).Get()))
                                            ->GetComponent<uikit::TweenPosition>());
        EXPECT_TRUE(slide->get_enabled()) << row;
        // Each row starts 0.2 s after the one above: 0.5 s for the first and 0.7 s for the second.
        EXPECT_FLOAT_EQ(slide->delay, 0.2f * static_cast<float>(row) + 0.5f) << row;
    }
    // Rows without an amount must stay still, although their labels and tweens exist in the scene.
    EXPECT_FALSE(Ref<ke::GameObject>(ObjectOf(screen->rowTitleLabels->At(2).Get()))
                     ->GetComponent<uikit::TweenPosition>()
                     ->get_enabled())
        << "no third row";

    const int32_t before = game::PlayerAccount::SoftCurrency;
    // The screen's object is inactive, so its Update is called by hand. Two rows of 100 need about
    // 78 frames of waiting and 200 of counting, and the limit of 400 ends the loop if the state
    // never comes.
    for (int frame = 0; frame < 400 && screen->state != RaceResultsScreen::kStateCounted; ++frame)
        screen->Update();
    ASSERT_EQ(screen->state, RaceResultsScreen::kStateCounted);
    EXPECT_EQ(game::PlayerAccount::SoftCurrency - before, 200);
    EXPECT_EQ(Utf8(screen->totalLabel->GetText()), std::string("200") + game::texts::kResultsAmountSuffix);
    Ref<ke::GameObject> buttons(ObjectOf(screen->buttonsPanel.Get()));
    EXPECT_TRUE(buttons->get_activeSelf());

    // Looked up after the count, when the panel that holds the buttons has been made active.
    Ref<ke::GameObject> continueObject(Found("Continue"));
    ASSERT_NE(continueObject.Get(), nullptr);
    Ref<uikit::UIButton> click(continueObject->GetComponent<uikit::UIButton>());
    ASSERT_NE(click.Get(), nullptr);
    const int32_t races = game::PlayerAccount::GetRacesCompleted();
    // Runs the delegate the builder put on the button instead of calling the screen's method, so a
    // wrong or missing connection would fail here.
    EXPECT_TRUE(Ref<uikit::EventDelegate>(click->onClick->At(0))->Execute());
    EXPECT_EQ(game::PlayerAccount::GetRacesCompleted(), races + 1);
    EXPECT_EQ(screen->state, RaceResultsScreen::kStateContinued);
    EXPECT_FALSE(buttons->get_activeSelf());
    Ref<uikit::UITween> results = screen->resultsPanelTween;
    Ref<uikit::UITween> next = screen->nextPanelTween;
    // Continue starts the results panel's tween at once; the next panel's follows when that one
    // has ended.
    EXPECT_TRUE(results->get_enabled());
    // The next panel waits too small to be tapped, then grows in with its home and track-select buttons.
    Ref<ke::Transform> nextPanel(Ref<ke::GameObject>(Found("NextPanel"))->get_transform());
    EXPECT_LT(nextPanel->get_localScale().x, 0.02f);
    // Enough frames for the results panel to go and the next one to start; the 40 after them let
    // it reach full size.
    RunFrames(40);
    EXPECT_TRUE(next->get_enabled()) << "the next panel follows the results panel";
    RunFrames(40);
    EXPECT_FLOAT_EQ(nextPanel->get_localScale().x, 1.0f);
    // Each pair is a button's object name and the method its click must call.
    const std::pair<const char*, const char*> nextButtons[] = {{"NextHome", "OnHome"},
                                                               {"NextTrackSelect", "OnGoToScene16"}};
    for (const auto& [name, method] : nextButtons)
    {
        Ref<ke::GameObject> object(Found(name));
        ASSERT_NE(object.Get(), nullptr) << name;
        EXPECT_EQ(Ref<ke::Transform>(object->get_transform())->get_parent(), nextPanel.Get()) << name;
        Ref<uikit::UIButton> button(object->GetComponent<uikit::UIButton>());
        ASSERT_NE(button.Get(), nullptr) << name;
        // The method's name is compared and the click is not run, so the test stays in this scene.
        EXPECT_EQ(Utf8(Ref<uikit::EventDelegate>(button->onClick->At(0))->mMethodName.Get()), method) << name;
    }
}
} // namespace
} // namespace raceresultsscenetest
