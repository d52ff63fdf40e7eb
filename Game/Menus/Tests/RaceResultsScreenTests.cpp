// The race results screen's rows, count and video on a screen whose per-frame steps the tests drive: the
// distance reward in single precision and the score reward as tables, free drive's plain finish row, the
// medal rows, the best result (none, beaten, kept), the count of two rows of 100 with its timing and
// payments, a tap that pays the rest at once, a row of 0, continuing after the first race and after a later
// one, and the rewarded video's four outcomes through the advertising client.

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/App/Tests/Services/LevelLoadRecorder.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Race/RaceResultsScreen.h"
#include "Game/Menus/Screens/RewardRevealScreen.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceResults.h"
#include "Game/Vehicle/CarController.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/AdClient/AdClient.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/KeyCodes.h"

namespace raceresultstest
{
namespace
{
namespace ke = kavraengine;
using game::RaceController;
using game::RaceResultsScreen;
using servicestest::S;
using servicestest::Utf8;
using vantor::Ref;

// Builds a bare screen by hand, with just the widgets that the rows, the count and the video
// touch. Everything a race would leave behind, such as mode, track, laps and car, is set in SetUp,
// and each test changes the one thing it is about.
class RaceResultsScreenTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        FreshProfile();
        // Results are static, so time and score of an earlier test are wiped before the screen
        // reads them.
        game::RaceResults::Reset();
        ::GameObject& object = MakeObject("Results");
        screen = AddBehaviour<RaceResultsScreen>(object);
        // The tests drive the per-frame steps themselves; the start-up (the car, the header) does not run.
        Ref<ke::GameObject>(screen->GetGameObject())->SetActive(false);
        screen->timeLabel = AddBehaviour<uikit::UILabel>(Child(object, "Time"));
        screen->bestLabel = AddBehaviour<uikit::UILabel>(Child(object, "Best"));
        screen->timeCaption = AddBehaviour<uikit::UILabel>(Child(object, "TimeCaption"));
        screen->bestCaption = AddBehaviour<uikit::UILabel>(Child(object, "BestCaption"));
        screen->totalLabel = AddBehaviour<uikit::UILabel>(Child(object, "Total"));
        ::GameObject& badge = Child(object, "Badge");
        screen->newRecordBadge = AddBehaviour<uikit::UISprite>(badge);
        ::GameObject& buttons = MakeObject("Buttons");
        screen->buttonsPanel = AddBehaviour<uikit::UISprite>(buttons);
        // Panel and badge start hidden, so a test that finds one of them visible knows that the
        // screen showed it.
        Ref<ke::GameObject>(Ref<ke::Component>(screen->buttonsPanel)->GetGameObject())->SetActive(false);
        Ref<ke::GameObject>(Ref<ke::Component>(screen->newRecordBadge)->GetGameObject())->SetActive(false);
        // Amount labels only, and four of them: no test here counts more than two rows, and the
        // titles are covered by the scene's test.
        for (int row = 0; row < 4; ++row)
        {
            const std::string name = "Row" + std::to_string(row);
            Ref<RaceResultsScreen::LabelList>(screen->rowAmountLabels)
                ->Add(AddBehaviour<uikit::UILabel>(Child(object, name.c_str())));
        }
        ::GameObject& video = MakeObject("Video");
        // This field holds the game object and not the widget, because the screen hides the whole
        // button.
        screen->videoButton = Ref<ke::Component>(AddBehaviour<uikit::UISprite>(video))->GetGameObject();
        screen->car = game::GarageCar::CreateDefaultCar();
        track = game::TrackDefinition::CreateTrack3();
        // The same object as the track member, so a factor set through track is what the screen
        // reads.
        game::GameGlobals::CurrentTrack = track;
        // The lap count goes into the distance reward: this track over five laps pays 2809.
        game::GameGlobals::LapCount = 5;
        RaceController::gameMode = 1;
        RaceController::modeVariant = 1;
        RaceController::raceOption = 0;
        RaceController::firstRaceHelp = false;
        RunFrame();
    }
    void TearDown() override
    {
        // The advertising client keeps its state outside the fixture, so it is reset even after
        // tests that never used it.
        adclient::Reset();
        game::GameGlobals::CurrentTrack = nullptr;
        RaceController::gameMode = 0;
        RaceController::playerCar = nullptr;
        screen = nullptr;
        track = nullptr;
        MenuWidgetTest::TearDown();
    }
    // The model name is one of the three parts a best result is stored under, next to the track's
    // id and the mode's key.
    vantor::ManagedString* CarName() { return Ref<game::GarageCar>(screen->car)->GetModelName(); }
    static vantor::ManagedString* CarNameOf(game::GarageCar* car) { return Ref<game::GarageCar>(car)->GetModelName(); }
    // Copies the list into a vector, so that a whole set of rows can be compared in one check.
    std::vector<int> Amounts()
    {
        std::vector<int> out;
        Ref<RaceResultsScreen::AmountList> list = screen->rewardAmounts;
        for (int32_t i = 0; i < list->Count(); ++i)
            out.push_back(list->At(i));
        return out;
    }
    std::string AmountText(int row) { return Utf8(Ref<uikit::UILabel>(screen->rowAmountLabels->At(row))->GetText()); }
    bool ButtonsShown()
    {
        return Ref<ke::GameObject>(Ref<ke::Component>(screen->buttonsPanel)->GetGameObject())->get_activeSelf();
    }
    // Appends and does not clear, so it is meant for a screen that has no rows yet.
    void SetRows(std::initializer_list<int> rows)
    {
        for (int amount : rows)
            Ref<RaceResultsScreen::AmountList>(screen->rewardAmounts)->Add(amount);
    }

    Ref<RaceResultsScreen> screen;
    Ref<game::TrackDefinition> track;
};

TEST(RaceResultsRewards, DistanceRewardInSinglePrecision)
{
    struct Case
    {
        int32_t length;
        float factor;
        int32_t laps;
        int32_t expected;
    };
    // The true products are 2808, 1914 and 1317.6, and each expected amount is the next whole
    // number above. In the first two the excess comes from single precision alone: 2808 x 0.2 is
    // held as about 561.60004, five times that is about 2808.0002, and rounding up gives 2809.
    // Rounding to nearest would give 2808.
    const Case cases[] = {{2808, 1.0f, 5, 2809}, {3828, 0.5f, 5, 1915}, {3294, 1.0f, 2, 1318}};
    for (const Case& c : cases)
        EXPECT_EQ(RaceResultsScreen::DistanceReward(c.length, c.factor, 0.2f, c.laps), c.expected) << c.length;
}

TEST(RaceResultsRewards, RaceTimeText)
{
    // 83.25 s is one minute and 23.250 s. A negative time and one that is not a number both read
    // as zero, so the label never shows a sign or a stray text.
    const std::pair<float, const char*> cases[] = {
        {83.25f, "01:23.250"}, {0.0f, "00:00.000"}, {-4.0f, "00:00.000"}, {std::nanf(""), "00:00.000"}};
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(RaceResultsScreen::FormatRaceTime(c.first)), c.second) << c.first;
}

TEST_F(RaceResultsScreenTest, TrackThreeOverFiveLapsPaysTheDistanceRewardAndSavesTheFirstBest)
{
    // The time must be in place before BuildRewardRows, which shows it, compares it with the best
    // and saves it in one go.
    game::RaceResults::SetRaceTime(83.25f);
    screen->BuildRewardRows();
    EXPECT_EQ(Amounts(), std::vector<int>{2809});
    EXPECT_EQ(Utf8(Ref<uikit::UILabel>(screen->timeLabel)->GetText()), "01:23.250");
    // The label shows the best from before this race, so it still says that there is none although
    // this call has just saved one. A first result does not count as a record either, and the
    // badge stays hidden.
    EXPECT_EQ(Utf8(Ref<uikit::UILabel>(screen->bestLabel)->GetText()), game::texts::kResultsNoBest);
    EXPECT_FALSE(Ref<ke::GameObject>(Ref<ke::Component>(screen->newRecordBadge)->GetGameObject())->get_activeSelf());
    Ref<game::GameMode> mode = game::GameMode::FindById(1);
    EXPECT_EQ(Utf8(game::PlayerProfile::GetRaceBestResult(track->GetId(), mode->GetKey(), CarName())), "01:23.250")
        << "saved at once";
    // A worse time keeps the best; a better one replaces it and shows the badge.
    screen->rewardAmounts = RaceResultsScreen::AmountList::New();
    // Slower than 83.25 s, so neither the label nor the stored best may change. The list of
    // amounts is renewed before each further call, so rows of the last call are not carried along.
    game::RaceResults::SetRaceTime(90.0f);
    screen->BuildRewardRows();
    EXPECT_EQ(Utf8(Ref<uikit::UILabel>(screen->bestLabel)->GetText()), "01:23.250");
    EXPECT_EQ(Utf8(game::PlayerProfile::GetRaceBestResult(track->GetId(), mode->GetKey(), CarName())), "01:23.250");
    screen->rewardAmounts = RaceResultsScreen::AmountList::New();
    game::RaceResults::SetRaceTime(80.5f);
    screen->BuildRewardRows();
    EXPECT_EQ(Utf8(game::PlayerProfile::GetRaceBestResult(track->GetId(), mode->GetKey(), CarName())), "01:20.500");
    // 80.5 s beats 83.25 s. The badge appears here and not for the first result, so it needs an
    // older best to beat.
    EXPECT_TRUE(Ref<ke::GameObject>(Ref<ke::Component>(screen->newRecordBadge)->GetGameObject())->get_activeSelf());
}

// The best is kept for the model of the car that raced, the race controller's, whatever the screen shows;
// before the start-up has chosen the screen's car, the selected car stands in.
TEST_F(RaceResultsScreenTest, TheBestIsKeptForTheRaceCarsModelBeforeTheScreensCarIsChosen)
{
    Ref<game::GameMode> mode = game::GameMode::FindById(1);
    Ref<game::GarageCar> shown = game::GarageCar::CreateDefaultCar();
    Ref<game::GarageCar> raced = game::GarageCar::CreateDefaultCar();
    raced->carInfo = game::CarInfo::CreateCar2();
    // The two cars must differ in model name, or the checks below could not tell which of them the
    // result was stored under.
    ASSERT_NE(Utf8(CarNameOf(raced.Get())), Utf8(CarNameOf(shown.Get())));
    Ref<game::CarController> raceCar = AddBehaviour<game::CarController>(MakeObject("RaceCar"));
    raceCar->garageCar = raced;
    RaceController::playerCar = raceCar;
    // The screen shows one car while the race controller holds another; the result has to go to
    // the second.
    screen->car = shown;
    game::RaceResults::SetRaceTime(70.0f);
    screen->BuildRewardRows();
    EXPECT_EQ(Utf8(game::PlayerProfile::GetRaceBestResult(track->GetId(), mode->GetKey(), CarNameOf(raced.Get()))),
              "01:10.000");

    // Neither the race controller nor the screen has a car now, which leaves the selected one. In
    // a fresh profile that has the model of the default car.
    RaceController::playerCar = nullptr;
    screen->car = nullptr;
    screen->rewardAmounts = RaceResultsScreen::AmountList::New();
    // Slower than the 70 s just saved for the other model. It is stored all the same, because it
    // goes under a model that has no best yet; under the raced car's name it would have been
    // refused.
    game::RaceResults::SetRaceTime(75.0f);
    screen->BuildRewardRows();
    EXPECT_EQ(Utf8(game::PlayerProfile::GetRaceBestResult(track->GetId(), mode->GetKey(), CarNameOf(shown.Get()))),
              "01:15.000");
}

TEST_F(RaceResultsScreenTest, ScoreRewardRoundsHalfToEven)
{
    RaceController::gameMode = 3;
    track->SetTimedScoreFactor(0.1f);
    // 25 x 0.1 is 2.5 and goes down to 2, while 35 x 0.1 is 3.5 and goes up to 4: a half goes to
    // the even neighbour. Rounding halves up would pay 3 for the first.
    for (const auto& c : {std::pair<int, int>{25, 2}, std::pair<int, int>{35, 4}})
    {
        screen->rewardAmounts = RaceResultsScreen::AmountList::New();
        game::RaceResults::SetScore(c.first);
        screen->BuildRewardRows();
        ASSERT_FALSE(Amounts().empty());
        // Looks at the first row alone, which is the score's; this test makes no claim about rows
        // after it.
        EXPECT_EQ(Amounts()[0], c.second) << c.first;
        // In this mode the label for the time carries the score with its suffix.
        EXPECT_EQ(Utf8(Ref<uikit::UILabel>(screen->timeLabel)->GetText()),
                  std::to_string(c.first) + game::texts::kResultsScoreSuffix);
    }
}

TEST_F(RaceResultsScreenTest, FreeDriveHasOnlyThePlainFinishRow)
{
    RaceController::gameMode = 5;
    screen->BuildRewardRows();
    // Neither distance nor score counts in this mode: one fixed row of 100, and no time to show.
    EXPECT_EQ(Amounts(), std::vector<int>{100});
    EXPECT_EQ(Utf8(Ref<uikit::UILabel>(screen->timeLabel)->GetText()), "");
}

TEST_F(RaceResultsScreenTest, TwoRowsOfAHundredCountOneUnitAFrameAfterTheirWait)
{
    SetRows({100, 100});
    const int32_t before = game::PlayerAccount::SoftCurrency;
    int frames = 0;
    // The limit keeps a screen that never leaves this state from hanging the test; the checks
    // after the loop then fail.
    while (screen->state == RaceResultsScreen::kStateRowsAppearing && frames < 1000)
    {
        screen->Update();
        ++frames;
    }
    // Two rows give 0.4 x 2 + 0.5 = 1.3 s, which is 78 frames at 60 a second.
    EXPECT_NEAR(frames, 78, 1) << "0.4 x 2 + 0.5 s";
    int counting = 0;
    while (screen->state == RaceResultsScreen::kStateCounting && counting < 1000)
    {
        screen->Update();
        ++counting;
        // After 100 steps the first row has run down to 0 and the second is already current, so
        // the change of row costs no frame of its own.
        if (counting == 100)
        {
            EXPECT_EQ(AmountText(0), std::string("0") + game::texts::kResultsAmountSuffix);
            EXPECT_EQ(screen->currentRow, 1);
        }
    }
    // One unit a step for both rows, with nothing in between.
    EXPECT_EQ(counting, 200);
    EXPECT_TRUE(ButtonsShown());
    EXPECT_EQ(game::PlayerAccount::SoftCurrency - before, 200);
    EXPECT_EQ(screen->countedTotal, 200);
}

TEST_F(RaceResultsScreenTest, ATapPaysTheRestAtOnce)
{
    SetRows({100, 100});
    // Goes straight to the counting, so that the 50 steps below are not spent on the rows'
    // appearing.
    screen->state = RaceResultsScreen::kStateCounting;
    const int32_t before = game::PlayerAccount::SoftCurrency;
    for (int frame = 0; frame < 50; ++frame)
        screen->Update();
    // One unit is paid in each step, so 50 of the first 100 are on the account by now and 50 are
    // left in the row.
    ASSERT_EQ(screen->countedTotal, 50);
    EXPECT_EQ(AmountText(0), std::string("50") + game::texts::kResultsAmountSuffix);
    // The button is down for this single Update and released right after it, so that the tap is
    // not seen again.
    Input().SetKeyState(kMouseButtonKeyCode, true);
    screen->Update();
    Input().SetKeyState(kMouseButtonKeyCode, false);
    EXPECT_EQ(screen->state, RaceResultsScreen::kStateCounted) << "in the frame of the tap";
    EXPECT_TRUE(ButtonsShown());
    // The amounts are what is still to be paid, so both end at 0 while the total takes up what
    // they held.
    EXPECT_EQ(Amounts(), (std::vector<int>{0, 0}));
    EXPECT_EQ(AmountText(0), std::string("0") + game::texts::kResultsAmountSuffix);
    EXPECT_EQ(AmountText(1), std::string("0") + game::texts::kResultsAmountSuffix);
    EXPECT_EQ(screen->countedTotal, 200);
    EXPECT_EQ(Utf8(Ref<uikit::UILabel>(screen->totalLabel)->GetText()),
              std::string("200") + game::texts::kResultsAmountSuffix);
    // The 50 from the count and the 150 from the tap. Paying the full rows at the tap would come
    // to 250.
    EXPECT_EQ(game::PlayerAccount::SoftCurrency - before, 200) << "the 150 left paid once";
}

TEST_F(RaceResultsScreenTest, ContinueAfterTheFirstRaceClearsTheFlagAndGoesHomeWithoutMilestones)
{
    servicestest::ScopedLevelLoadRecorder loads;
    // Both classes keep static state, which their initialisers put back to its start, so a
    // navigation or upload of an earlier test has no effect here.
    for (vantor::Class* klass :
         {vantor::ClassOf<game::SceneNavigator>(), vantor::ClassOf<game::ProfileSync>()})
        servicestest::RunClassInitializerAgain(klass);
    game::ScreenFader::s_Instance = nullptr;
    MakeObject(game::texts::kUiRootName);
    AddBehaviour<game::SoundManager>(MakeObject("Sounds")); // scene 4 fades the music out
    menustest::PopupRigHooks hooks{[](const char* name) -> ::GameObject& { return MakeObject(name); },
                                   [](::GameObject& o, vantor::Class* k)
                                   { return AddBehaviourOfClass(o, k); }};
    AddResource(game::texts::kScreenFaderOverlayPrefab, *menustest::BuildScreenOverlayPrefab(hooks));
    // The navigator is told that a scene is already open, as it would be when the results are on
    // screen.
    game::SceneNavigator::HasCurrentScene = true;
    game::SceneNavigator::CurrentScene = static_cast<game::SceneId>(17);
    screen->navigator = game::SceneNavigator::New();
    RunFrames(40); // faded in
    game::RewardRevealScreen::EnsureInitialized();
    game::RewardRevealScreen::PendingAchievements = game::Achievement::List::New();
    ::GameObject& panel = MakeObject("ResultsPanel");
    AddBehaviour<uikit::UIWidget>(panel);
    Ref<uikit::TweenAlpha> results = AddBehaviour<uikit::TweenAlpha>(panel);
    // Off at the start, so that finding it on later would mean that Continue had played the panel
    // away.
    results->set_enabled(false);
    screen->resultsPanelTween = results.Get();
    Ref<ke::GameObject>(Ref<ke::Component>(screen->buttonsPanel)->GetGameObject())->SetActive(true);
    // This flag is what sends Continue home instead of on to the next panel.
    RaceController::firstRaceHelp = true;
    const int32_t races = game::PlayerAccount::GetRacesCompleted();
    const int32_t prompts = game::PlayerAccount::PromptCounter;

    screen->OnContinue();
    // The race and the prompt counter go up on this path just as they do after a later race.
    EXPECT_EQ(game::PlayerAccount::GetRacesCompleted(), races + 1);
    EXPECT_EQ(game::PlayerAccount::PromptCounter, prompts + 1);
    EXPECT_EQ(screen->state, RaceResultsScreen::kStateContinued);
    EXPECT_FALSE(RaceController::firstRaceHelp);
    EXPECT_FALSE(results->get_enabled()) << "the results stay up";
    EXPECT_TRUE(ButtonsShown());
    // No milestones are collected and no upload is asked for, which is where this path differs
    // from the one after a later race.
    EXPECT_EQ(Ref<game::Achievement::List>(game::RewardRevealScreen::PendingAchievements)->Count(), 0);
    EXPECT_FALSE(game::ProfileSync::UploadNeeded);
    RunFrames(45); // the navigator's fade
    // Exactly one load, and that of scene 4.
    EXPECT_EQ(servicestest::ScopedLevelLoadRecorder::Names(),
              std::vector<std::string>{game::texts::kSceneNames[4]});
    // These statics would otherwise still refer to this test's objects in the next one.
    game::ScreenFader::s_Instance = nullptr;
    game::SoundManager::Instance = nullptr;
    game::SceneNavigator::Current = nullptr;
    screen->navigator = nullptr;
}

TEST_F(RaceResultsScreenTest, ARowOfNothingEndsAtOnceAndPaysNothing)
{
    // The empty row comes first, so the test also shows that the count carries on to the row after
    // it.
    SetRows({0, 3});
    screen->state = RaceResultsScreen::kStateCounting;
    const int32_t before = game::PlayerAccount::SoftCurrency;
    screen->Update();
    // A single step passes over the empty row without paying, where a plain count-down would take
    // it below 0.
    EXPECT_EQ(screen->currentRow, 1);
    EXPECT_EQ(game::PlayerAccount::SoftCurrency, before);
    EXPECT_EQ(screen->countedTotal, 0);
    // One step for each of the three units; the last one also ends the counting.
    for (int i = 0; i < 3; ++i)
        screen->Update();
    EXPECT_EQ(screen->state, RaceResultsScreen::kStateCounted);
    EXPECT_EQ(game::PlayerAccount::SoftCurrency - before, 3);
}

TEST_F(RaceResultsScreenTest, ContinueAfterALaterRaceCountsItHidesTheResultsAndCollectsMilestones)
{
    // Makes a panel with a fade that is switched off, so a test can see when the screen switches
    // it on.
    auto fade = [&](const char* name, float seconds) {
        ::GameObject& object = MakeObject(name);
        AddBehaviour<uikit::UIWidget>(object);
        Ref<uikit::TweenAlpha> tween = AddBehaviour<uikit::TweenAlpha>(object);
        tween->from = 1.0f;
        tween->to = 0.0f;
        tween->duration = seconds;
        tween->set_enabled(false);
        return tween;
    };
    // A quarter of a second is 15 frames at 60 a second, so this fade is over well within the 30
    // frames run below.
    Ref<uikit::TweenAlpha> results = fade("ResultsPanel", 0.25f);
    // Five seconds, so that this fade is still running, and its tween still enabled, when it is
    // checked.
    Ref<uikit::TweenAlpha> next = fade("NextPanel", 5.0f);
    screen->resultsPanelTween = results.Get();
    screen->nextPanelTween = next.Get();
    Ref<ke::GameObject>(Ref<ke::Component>(screen->buttonsPanel)->GetGameObject())->SetActive(true);
    // Cleared first, so that the flag found set afterwards was raised by OnContinue.
    game::ProfileSync::UploadNeeded = false;
    const int32_t races = game::PlayerAccount::GetRacesCompleted();
    const int32_t prompts = game::PlayerAccount::PromptCounter;

    screen->OnContinue();
    EXPECT_EQ(game::PlayerAccount::GetRacesCompleted(), races + 1);
    EXPECT_EQ(game::PlayerAccount::PromptCounter, prompts + 1);
    EXPECT_EQ(screen->state, RaceResultsScreen::kStateContinued);
    EXPECT_FALSE(ButtonsShown());
    EXPECT_TRUE(game::ProfileSync::UploadNeeded);
    EXPECT_NE(game::RewardRevealScreen::PendingAchievements.Get(), nullptr);
    EXPECT_TRUE(results->get_enabled());
    // The next panel must not start together with the results panel; it waits for that fade to
    // end.
    EXPECT_FALSE(next->get_enabled());
    RunFrames(30);
    EXPECT_TRUE(next->get_enabled()) << "the next panel follows the hidden results panel";
    // Lowered again because the flag is static and would still be set for the next test.
    game::ProfileSync::UploadNeeded = false;
}

TEST_F(RaceResultsScreenTest, RewardedVideoOutcomes)
{
    struct Case
    {
        bool available;
        adclient::ShowResult scripted;
        int hard;
        int videos;
        bool buttonHidden;
    };
    // Only a finished video pays, one unit of hard currency and one on the video counter. A
    // skipped or failed one pays nothing but hides the button all the same. With no video
    // available the button stays, and the scripted result, though it says finished, has no effect.
    const Case cases[] = {{true, adclient::kFinished, 1, 1, true},
                          {true, adclient::kSkipped, 0, 0, true},
                          {true, adclient::kFailed, 0, 0, true},
                          {false, adclient::kFinished, 0, 0, false}};
    for (const Case& c : cases)
    {
        adclient::Reset();
        // The video has no length, so its result does not have to be waited for.
        adclient::SetVideoSeconds(0.0);
        // Length and availability are set after Reset, which would clear them, and before
        // Initialize, so the client starts with them.
        adclient::SetAvailable(c.available);
        adclient::Initialize("kavra", false);
        adclient::SetScriptedResult(c.scripted);
        // The case before may have hidden the button, so it is shown again for the check at the
        // end.
        Ref<ke::GameObject>(screen->videoButton)->SetActive(true);
        const int32_t hard = game::PlayerAccount::HardCurrency;
        const int32_t videos = game::PlayerAccount::GetAdRewardCount();
        screen->OnWatchVideo();
        // Becoming ready takes real time and not frames, so the loop sleeps a millisecond between
        // tries and gives up after 2000. When no video is available it would never be ready, and
        // the last condition skips the wait.
        for (int i = 0; i < 2000 && adclient::IsInitialized() && !adclient::IsReady() && c.available; ++i)
        {
            adclient::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One more pump after the wait, so that a result still pending reaches the screen before
        // the checks.
        adclient::Pump();
        // Measured as differences, because the account carries over from one case to the next.
        EXPECT_EQ(game::PlayerAccount::HardCurrency - hard, c.hard) << c.scripted;
        EXPECT_EQ(game::PlayerAccount::GetAdRewardCount() - videos, c.videos);
        EXPECT_EQ(!Ref<ke::GameObject>(screen->videoButton)->get_activeSelf(), c.buttonHidden);
    }
}
} // namespace
} // namespace raceresultstest
