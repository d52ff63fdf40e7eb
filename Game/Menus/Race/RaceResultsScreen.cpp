/*
 * Works out what a finished race pays, shows it row by row, then counts it into the player's soft
 * currency. Start builds the reward list and starts the row animations; Update then drives a small
 * state machine that waits for the rows, counts them down to zero and shows the buttons. The
 * reward list is the shared state: its order decides which labels a row uses, and a row's
 * remaining amount is what is still to be paid. OnContinue saves the profile and either leaves the
 * scene or swaps the results panel for the next one, whose buttons choose the next scene.
 */
#include "Game/Menus/Race/RaceResultsScreen.h"

#include <cmath>
#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/Data/Achievement.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Screens/RewardRevealScreen.h"
#include "Game/Menus/Widgets/Buttons.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Game/Menus/Widgets/ScreenArea.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceResults.h"
#include "Game/Race/TextJoin.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarModel.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Platform/AdClient/AdClient.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
vantor::ManagedString* Text(const char* text)
{
    return vantor::StringNew(text);
}
vantor::ManagedString* Number(int32_t value)
{
    return vantor::StringNew(std::to_string(value).c_str());
}
// Switches the component's whole game object, not just the component. A reference that is unset or
// whose object is gone is skipped, so the scene may leave it out.
void SetActiveOf(ke::Component* component, bool active)
{
    if (ke::Object::Exists(component))
        Ref<ke::GameObject>(Ref<ke::Component>(component)->GetGameObject())->SetActive(active);
}
void Play(ke::AudioSource* source)
{
    if (ke::Object::Exists(source))
        Ref<ke::AudioSource>(source)->Play(0);
}
// Yellow at the top fading to orange at the bottom. BuildRewardRows puts it on either the time or
// the best time, whichever of the two won.
void Gradient(uikit::UILabel* label)
{
    if (!ke::Object::Exists(label))
        return;
    Ref<uikit::UILabel> target = label;
    target->SetGradientTop(ke::Color{1.0f, 0.9215686f, 0.01568628f, 1.0f});
    target->SetGradientBottom(ke::Color{1.0f, 0.5f, 0.0f, 1.0f});
}
// Adapts a member function without arguments to the plain function shape that the delegates and
// the method table take: the object first, the method record last. Methods with a further argument
// need their own wrapper, as OnVideoResult has below.
template <void (RaceResultsScreen::*M)()> void Call(RaceResultsScreen* self, const Method*)
{
    (Ref<RaceResultsScreen>(self).operator->()->*M)();
}
// The member function is a template argument, so each handler gets its own Call function and
// through it its own method record for the delegate.
template <void (RaceResultsScreen::*M)()> vantor::Action* ActionOf(RaceResultsScreen* self)
{
    return vantor::DelegateNew<vantor::Action>(self, vantor::MethodOf<&Call<M>>());
}
// Looks on the game object that carries the given component. The result can be null, so callers
// test it before use; the given component itself must exist.
template <class T> T* ComponentOf(ke::Component* component)
{
    return Ref<ke::GameObject>(Ref<ke::Component>(component)->GetGameObject())->GetComponent<T>();
}
} // namespace

// The lists are created empty here so that their counts can be read even when no labels were
// assigned.
void RaceResultsScreen::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    rowTitleLabels = LabelList::New();
    rowAmountLabels = LabelList::New();
    rewardAmounts = AmountList::New();
    rewardFactor = 0.2f;
}

// Multiplies in float, one factor at a time, and rounds up only at the end, so any fraction pays a
// whole unit. Length 101, factor 1, reward factor 0.2 and 3 laps give 20.2 * 3 = 60.6, which pays
// 61.
int32_t RaceResultsScreen::DistanceReward(int32_t length, float factor, float rewardFactor, int32_t laps)
{
    float product = static_cast<float>(length) * factor;
    product = product * rewardFactor;
    product = product * static_cast<float>(laps);
    return ke::Mathf::CeilToInt(product);
}

// Splits the time into minutes, seconds and milliseconds, cutting off what is below a millisecond.
// 83.5 s becomes 83500 ms, so 1, 23 and 500. Minutes are not carried into hours: 3600 s gives 60
// minutes.
vantor::ManagedString* RaceResultsScreen::FormatRaceTime(float seconds)
{
    // The negated comparison also catches NaN, for which every ordered comparison is false.
    // Together with the infinity test it keeps the integer conversion below from receiving a value
    // it cannot represent.
    if (!(seconds >= 0.0f) || std::isinf(seconds))
        seconds = 0.0f;
    const int64_t millis = static_cast<int64_t>(static_cast<double>(seconds) * 1000.0);
    char text[48];
    std::snprintf(text, sizeof text, texts::kResultsTimeFormat, static_cast<long long>(millis / 60000),
                  static_cast<int>((millis / 1000) % 60), static_cast<int>(millis % 1000));
    return vantor::StringNew(text);
}

void RaceResultsScreen::Start()
{
    GameGlobals::EnsureInitialized();
    if (ke::Object::Exists(numberLabelA.Get()))
        numberLabelA->SetText(Number(1));
    if (ke::Object::Exists(numberLabelB.Get()))
        numberLabelB->SetText(JoinTexts({Text(texts::kResultsNumberPrefix), Number(0), Text(texts::kResultsNumberSuffix)}));
    // The four buttons are used without an existence test, so the scene must assign all of them.
    // The handlers use the navigator, which is created further down in this method, before a press
    // can arrive.
    Ref<PressReleaseButton>(button4)->onPress = ActionOf<&RaceResultsScreen::OnGoToScene16>(this);
    Ref<PressReleaseButton>(button1)->onPress = ActionOf<&RaceResultsScreen::OnFreeDrive>(this);
    Ref<PressReleaseButton>(button2)->onPress = ActionOf<&RaceResultsScreen::OnRetry>(this);
    Ref<PressReleaseButton>(button3)->onPress = ActionOf<&RaceResultsScreen::OnHome>(this);
    // Must come before ShowRows, which reads the list filled here. The car field is set only later
    // in Start, so RacedCar, when called from here, normally falls back from the raced car
    // straight to the selected or default one.
    BuildRewardRows();

    navigator = SceneNavigator::New();
    carFactory = CarModelFactory::New();
    header = MenuHeader::New();
    Ref<SoundManager>(SoundManager::GetInstance())->SetEffectsVolume(1.0f);
    Ref<TrackDefinition> track = GameGlobals::CurrentTrack;
    header->SetTitle(Text(texts::kResultsHeaderIcon),
                     vantor::StringToUpperInvariant(Ref<vantor::ManagedString>(track->GetDisplayName()).operator->()));
    EnvironmentMapState::defaultTexture = EnvironmentMaps::LoadAndApply(static_cast<EnvironmentId>(2));
    EnvironmentMapState::currentTexture = EnvironmentMaps::LoadVariant(static_cast<EnvironmentId>(2));
    car = SelectedOrDefaultCar();
    carModel = carFactory->BuildCarModelWithOptions(car.Get(), true, 1, false, ke::Vector3::Make(0.0f, 125.0f, 0.0f),
                                                    ke::Vector3::Zero());
    ShowTrackImage();
    ShowRows();
    if (ke::Object::Exists(totalLabel.Get()))
        totalLabel->SetText(Text(texts::kResultsTotalInitial));
}

// Picks the car whose model name keys the best time: the one actually driven if the controller
// still has it, then this screen's car, then the player's selection.
GarageCar* RaceResultsScreen::RacedCar()
{
    // The race controller's race car, built from an owned car, outlives its scene as a script object.
    if (Ref<CarController> raced = RaceController::playerCar; raced && raced->garageCar)
        return raced->garageCar.Get();
    return car ? car.Get() : SelectedOrDefaultCar();
}

GarageCar* RaceResultsScreen::SelectedOrDefaultCar()
{
    Ref<GarageCar> selected = PlayerAccount::GetSelectedCar();
    return selected ? selected.Get() : GarageCar::CreateDefaultCar();
}

// Appends one amount per row in display order, then replaces row 0 in the modes with their own
// formula. With a target of 5, an achieved value of 5 and a true flag, the rows are kFinishReward,
// kMedalReward, 5 * kTargetUnitReward, kMedalReward and kMedalReward. Medals and a new best time
// are written to the profile along the way, so a second call would append the rows again.
void RaceResultsScreen::BuildRewardRows()
{
    const int32_t mode = RaceController::gameMode;
    const int32_t variant = RaceController::modeVariant;
    Ref<TrackDefinition> track = GameGlobals::CurrentTrack;
    Ref<GameMode> gameMode = GameMode::FindById(mode);
    // Mode 4 goes on even without a record: it gets the finish row here, skips the medal part and
    // still reaches the time and best-time part below. Other modes without a record stop after the
    // finish row.
    Ref<GameModeVariant> modeVariant = GameMode::FindVariant(mode, variant);
    // Free drive (mode 5) and any mode without its record: the plain finish row; no medals, time or best.
    if (mode == 4 || !gameMode)
    {
        rewardAmounts->Add(kFinishReward);
        if (mode != 4)
            return;
    }
    Ref<vantor::ManagedString> modeKey = gameMode ? gameMode->GetKey() : nullptr;
    if (mode != 4)
    {
        ke::Debug::Log(JoinTexts({Text(texts::kResultsModeLog), Number(mode)}));
        ke::Debug::Log(JoinTexts({Text(texts::kResultsVariantLog), Number(variant)}));
        Ref<vantor::ManagedString> variantKey = modeVariant ? modeVariant->GetKey() : nullptr;
        Ref<vantor::ManagedString> trackId = track->GetId();
        Ref<RaceOption> option = GameMode::GetRaceOption(RaceController::raceOption);
        Ref<vantor::ManagedString> optionName = option ? option->GetName() : nullptr;
        rewardAmounts->Add(kFinishReward);
        Ref<RaceResults::IntList> targets = RaceResults::GetLapCounts();
        Ref<RaceResults::BoolList> flags = RaceResults::GetCleanLaps();
        const int32_t index = RaceResults::GetResultIndex();
        // Stores one medal under mode, variant, track and race option together, so the same track
        // keeps separate medals for each combination. The argument indexes the medal key table and
        // takes the values 0 to 2 here.
        auto medal = [&](int32_t which) {
            PlayerProfile::SetMedal(modeKey.Get(), variantKey.Get(), trackId.Get(), optionName.Get(),
                                    Text(texts::kResultsMedalKeys[which]));
        };
        // Medals need the variant's record (a mode without variants has none) and a target of the result.
        if (RaceResults::GetTargetsEnabled() && variantKey && targets && index >= 0 && index < targets->Count())
        {
            // The first medal depends only on there being a target for this result, not on the
            // value achieved.
            rewardAmounts->Add(kMedalReward);
            medal(0);
            // A lower achieved value is better and an equal one still counts: with a target of 5,
            // 5 passes and 6 does not. The flag below is looked at only after this test has
            // passed, so the third medal implies the second.
            if (targets->At(index) >= RaceResults::GetAchievedValue())
            {
                rewardAmounts->Add(targets->At(index) * kTargetUnitReward);
                medal(1);
                if (flags && index < flags->Count() && flags->At(index))
                {
                    rewardAmounts->Add(kMedalReward);
                    medal(2);
                    rewardAmounts->Add(kMedalReward);
                }
            }
        }
    }
    if (mode == 1 || mode == 2 || mode == 4)
    {
        // Overwrites the finish reward in row 0 instead of adding a row. The row is there because
        // both paths above that lead here have added it.
        SetAmount(0, DistanceReward(track->GetBasePrize(), track->GetPrizeMultiplier(), rewardFactor,
                                             GameGlobals::LapCount));
        Ref<vantor::ManagedString> timeText = FormatRaceTime(RaceResults::GetRaceTime());
        Ref<GarageCar> raced = RacedCar();
        Ref<vantor::ManagedString> carName = raced->GetModelName();
        Ref<vantor::ManagedString> best = PlayerProfile::GetRaceBestResult(track->GetId(), modeKey.Get(), carName.Get());
        timeLabel->SetText(timeText.Get());
        bestLabel->SetText(best.Get());
        // Both times are compared as formatted texts, and the best is stored in that form too, so
        // a change to the time format also affects the records already saved.
        Ref<ResultChoice> choice = ResultCompare::PickLower(timeText.Get(), best.Get());
        // An absent or empty best counts as none, and the first time is then stored whatever the
        // comparison says.
        const bool noBest = !best || vantor::StringLength(best.Get()) == 0;
        if (choice->improved || noBest)
        {
            // The best label was filled before this, so after a beaten record it still shows the
            // earlier best beside the new time and the badge. A first result shows the no-best
            // text and no badge.
            PlayerProfile::SetRaceBestResult(track->GetId(), modeKey.Get(), carName.Get(), timeText.Get());
            if (noBest)
                bestLabel->SetText(Text(texts::kResultsNoBest));
            else
                SetActiveOf(newRecordBadge.Get(), true);
            Gradient(timeCaption.Get());
            Gradient(timeLabel.Get());
        }
        else
        {
            Gradient(bestCaption.Get());
            Gradient(bestLabel.Get());
        }
    }
    else if (mode == 3)
    {
        const int32_t score = RaceResults::GetScore();
        timeLabel->SetText(JoinTexts({Number(score), Text(texts::kResultsScoreSuffix)}));
        // Unlike the distance reward, this rounds to the nearest whole number, with halves going
        // to the even one: a score of 25 with factor 0.5 gives 12.5 and pays 12.
        SetAmount(0, ke::Mathf::RoundHalfEvenToInt(static_cast<float>(score) * track->GetTimedScoreFactor()));
    }
}

// Replaces an existing entry and never adds one, so the row must already be in the list.
void RaceResultsScreen::SetAmount(int32_t row, int32_t amount)
{
    AmountList::set_Item(rewardAmounts.Get(), row, amount, nullptr);
}

// A row without a label is skipped silently; its amount stays in the list and is still paid.
void RaceResultsScreen::SetAmountLabel(int32_t row, int32_t amount)
{
    if (row < rowAmountLabels->Count() && ke::Object::Exists(rowAmountLabels->At(row).Get()))
        Ref<uikit::UILabel>(rowAmountLabels->At(row))->SetText(JoinTexts({Number(amount), Text(texts::kResultsAmountSuffix)}));
}

void RaceResultsScreen::SetTotalLabel()
{
    if (ke::Object::Exists(totalLabel.Get()))
        totalLabel->SetText(JoinTexts({Number(countedTotal), Text(texts::kResultsAmountSuffix)}));
}

// Row r uses the r-th title and the r-th amount label. Too few labels cause one error line, and
// the rows concerned are paid without being shown in full.
void RaceResultsScreen::ShowRows()
{
    const int32_t rows = rewardAmounts->Count();
    if (rowAmountLabels->Count() < rows || rowTitleLabels->Count() < rows)
        ke::Debug::LogError(Text(texts::kResultsShortLabelsLog));
    for (int32_t r = 0; r < rows; ++r)
    {
        SetAmountLabel(r, rewardAmounts->At(r));
        if (r < rowAmountLabels->Count() && ke::Object::Exists(rowAmountLabels->At(r).Get()))
        {
            Ref<uikit::TweenAlpha> fade = ComponentOf<uikit::TweenAlpha>(rowAmountLabels->At(r).Get());
            if (fade)
                fade->PlayForward();
        }
        // A row without a title, or whose title has no slide tween, also gets no sound, since the
        // sound is scheduled at the end of this loop body.
        if (r >= rowTitleLabels->Count() || !ke::Object::Exists(rowTitleLabels->At(r).Get()))
            continue;
        Ref<uikit::UILabel> title = rowTitleLabels->At(r);
        Ref<uikit::TweenPosition> slide = ComponentOf<uikit::TweenPosition>(title.Get());
        if (!slide)
            continue;
        Ref<uikit::TweenAlpha> fade = ComponentOf<uikit::TweenAlpha>(title.Get());
        // Rows follow each other by 0.2 s: row 0 starts at 0.5 s, row 2 at 0.9 s. The title's
        // slide and fade share the delay so that they move together, and the sound is called 0.1 s
        // earlier.
        const float delay = static_cast<float>(r) * 0.2f + 0.5f;
        slide->delay = delay;
        if (fade)
            fade->delay = delay;
        slide->PlayForward();
        if (fade)
            fade->PlayForward();
        // The method is called by name, so the text has to match the entry for PlayRowSound in the
        // method table at the end.
        Invoke(Text(texts::kResultsRowSoundMethod), static_cast<float>(r) * 0.2f + 0.4f);
    }
}

void RaceResultsScreen::ShowTrackImage()
{
    if (!ke::Object::Exists(trackImage.Get()))
        return;
    Ref<TrackDefinition> track = GameGlobals::CurrentTrack;
    trackImage->SetAtlas(trackAtlas.Get());
    trackImage->SetSpriteName(JoinTexts({Text(texts::kResultsTrackPicturePrefix), track->GetId()}));
    // The aspect ratio is left free while the sprite takes its natural size, then tied to the
    // height, so that setting the height scales the width with it. A 200 x 100 picture ends up 204
    // x 102.
    trackImage->SetKeepAspectRatio(uikit::AspectRatioSource::Free);
    trackImage->MakePixelPerfect();
    trackImage->SetKeepAspectRatio(uikit::AspectRatioSource::BasedOnHeight);
    trackImage->SetHeight(102);
}

// Only two states do work. Once Finish or OnContinue has set a later state, the counting cannot
// run again.
void RaceResultsScreen::Update()
{
    if (state == kStateRowsAppearing)
        WaitForRows();
    else if (state == kStateCounting)
        CountRewards();
}

void RaceResultsScreen::WaitForRows()
{
    timer += ke::Time::get_deltaTime();
    // Allows 0.4 s per row plus 0.5 s, more than the 0.2 s by which the rows are staggered: with 3
    // rows counting starts after 1.7 s, while the last title starts at 0.9 s.
    if (timer >= static_cast<float>(rewardAmounts->Count()) * 0.4f + 0.5f)
    {
        state = kStateCounting;
        // The same timer paces the tick sound while counting, so it has to start from zero.
        timer = 0.0f;
    }
}

// Moves one unit per frame from the current row to the player, so the duration depends on the
// frame rate. The row, the shown total and the account change together, which keeps the amount
// left plus the amount counted constant.
void RaceResultsScreen::CountRewards()
{
    timer += ke::Time::get_deltaTime();
    if (timer >= kTickSeconds)
    {
        // Subtracting the interval instead of zeroing the timer carries the remainder over and
        // keeps the ticks evenly spaced. At most one tick sounds per frame.
        timer -= kTickSeconds;
        Play(tickSound.Get());
    }
    // A click or any finger on the screen pays all that is left at once. Rows of 50 and 20 with 30
    // already counted add 20 and 20, giving 70. Each row is set to zero as it is paid, so nothing
    // is paid twice.
    if (ke::Input::GetMouseButtonDown(0) || ke::Input::get_touchCount() > 0)
    {
        for (int32_t r = 0; r < rewardAmounts->Count(); ++r)
        {
            const int32_t amount = rewardAmounts->At(r);
            countedTotal += amount;
            PlayerAccount::AddSoftCurrency(amount);
            SetAmount(r, 0);
            SetAmountLabel(r, 0);
            SetTotalLabel();
            Play(rowDoneSound.Get());
        }
        Finish();
        return;
    }
    // Guards the read of the current row below, which needs an index inside the list.
    if (currentRow >= rewardAmounts->Count())
    {
        Finish();
        return;
    }
    // A row of nothing ends at once and pays nothing.
    int32_t amount = rewardAmounts->At(currentRow);
    if (amount > 0)
    {
        amount -= 1;
        SetAmount(currentRow, amount);
        countedTotal += 1;
        PlayerAccount::AddSoftCurrency(1);
        SetAmountLabel(currentRow, amount);
        SetTotalLabel();
        // A row that still has something left continues next frame. A row of 3 shows 2, 1, 0 and
        // is completed in the third frame, the same one that pays its last unit.
        if (amount > 0)
            return;
    }
    Play(rowDoneSound.Get());
    currentRow += 1;
    if (currentRow < rewardAmounts->Count())
        return;
    Finish();
}

void RaceResultsScreen::Finish()
{
    SetActiveOf(buttonsPanel.Get(), true);
    state = kStateCounted;
}

void RaceResultsScreen::PlayRowSound()
{
    Play(rowShowSound.Get());
}

// The race count and the prompt counter are raised before the save so that it includes them.
void RaceResultsScreen::OnContinue()
{
    PlayerAccount::SetRacesCompleted(PlayerAccount::GetRacesCompleted() + 1);
    PlayerAccount::PromptCounter += 1;
    PlayerProfile::Save();
    state = kStateContinued;
    // The flag is cleared so that this path is taken once. It goes directly to scene 4, without
    // hiding the panel or collecting milestones.
    if (RaceController::firstRaceHelp)
    {
        RaceController::firstRaceHelp = false;
        Ref<SceneNavigator>(navigator)->GoToScene(static_cast<SceneId>(4));
        return;
    }
    SetActiveOf(buttonsPanel.Get(), false);
    HideResultsPanel();
}

// Starts the panel's closing tween and has OnResultsPanelHidden called by name at its end, which
// opens the next panel. Without the tween that callback is not registered.
void RaceResultsScreen::HideResultsPanel()
{
    if (ke::Object::Exists(resultsPanelTween.Get()))
    {
        resultsPanelTween->PlayForward();
        resultsPanelTween->AddOnFinished(
            uikit::EventDelegate::EventDelegateFromMethod(this, Text(texts::kResultsPanelHiddenMethod)));
    }
    // The milestones this race reached join those the reveal has not shown yet.
    RewardRevealScreen::EnsureInitialized();
    // Reads the mode, variant and option of the race just driven, so it has to run before
    // OnFreeDrive changes the mode. The result may be null, which the loop treats as an empty
    // list.
    Ref<Achievement::List> reached(Achievement::CollectNewlyReached(RaceController::gameMode,
                                                                    RaceController::modeVariant,
                                                                    RaceController::raceOption));
    Ref<Achievement::List> pending(RewardRevealScreen::PendingAchievements);
    for (int32_t i = 0; reached && i < reached->Count(); ++i)
        pending->Add(reached->At(i));
    ProfileSync::UploadNeeded = true;
}

// Bound by its text name in HideResultsPanel; a rename has to be made in that text and in the
// method table as well.
void RaceResultsScreen::OnResultsPanelHidden()
{
    ShowNextPanel();
}

void RaceResultsScreen::ShowNextPanel()
{
    if (ke::Object::Exists(nextPanelTween.Get()))
        nextPanelTween->PlayForward();
}

void RaceResultsScreen::OnGoToScene16()
{
    Ref<SceneNavigator>(navigator)->GoToScene(static_cast<SceneId>(16));
}

// Changes only the mode and loads the same scene as OnRetry, so the track and the other race
// settings stay as they were. The mode must be set before the scene change.
void RaceResultsScreen::OnFreeDrive()
{
    RaceController::gameMode = 5;
    Ref<SceneNavigator>(navigator)->GoToScene(static_cast<SceneId>(23));
}

void RaceResultsScreen::OnRetry()
{
    Ref<SceneNavigator>(navigator)->GoToScene(static_cast<SceneId>(23));
}

void RaceResultsScreen::OnHome()
{
    Ref<SceneNavigator>(navigator)->GoToScene(static_cast<SceneId>(4));
}

// Readiness is read once, so the log line and the decision agree. The button is hidden before the
// video starts, so it cannot be pressed for a second one meanwhile.
void RaceResultsScreen::OnWatchVideo()
{
    const bool ready = adclient::IsReady();
    ke::Debug::Log(Text(texts::kResultsVideoLog));
    ke::Debug::Log(JoinTexts({Text(texts::kResultsVideoReadyLog), Text(ready ? "True" : "False")}));
    if (!ready)
        return;
    if (ke::Object::Exists(videoButton.Get()))
        videoButton->SetActive(false);
    adclient::ShowOptions options;
    Ref<RaceResultsScreen> self(this);
    // The client reports on the main thread; a screen gone by then hears nothing.
    options.resultCallback = [self](adclient::ShowResult result) {
        if (ke::Object::Exists(self.Get()))
            self->OnVideoResult(result);
    };
    adclient::Show(texts::kResultsVideoZone, options);
}

// Only a finished video pays. A result other than these three is ignored.
void RaceResultsScreen::OnVideoResult(int32_t result)
{
    if (result == adclient::kFailed)
        OnVideoFailed();
    else if (result == adclient::kSkipped)
        OnVideoSkipped();
    else if (result == adclient::kFinished)
        GrantVideoReward();
}

// Pays one unit of hard currency and none of soft, and counts the video. Saving comes last so that
// it covers both changes.
void RaceResultsScreen::GrantVideoReward()
{
    PlayerAccount::AddSoftCurrency(0);
    PlayerAccount::AddHardCurrency(1);
    PlayerAccount::SetAdRewardCount(PlayerAccount::GetAdRewardCount() + 1);
    PlayerProfile::Save();
}

// Gives nothing. The button was already hidden when the video started, and hiding it again changes
// nothing.
void RaceResultsScreen::OnVideoSkipped()
{
    if (ke::Object::Exists(videoButton.Get()))
        videoButton->SetActive(false);
}

void RaceResultsScreen::OnVideoFailed()
{
    if (ke::Object::Exists(videoButton.Get()))
        videoButton->SetActive(false);
}

// Sets up mode 1 on a fixed track with a target of 5 and a true flag, enough for BuildRewardRows
// to take the medal path, so it has to run before Start. It appends to the lists, so index 0 means
// these entries only if the lists were empty.
void RaceResultsScreen::FillSampleResults()
{
    RaceController::gameMode = 1;
    RaceController::modeVariant = 1;
    GameGlobals::CurrentTrack = TrackDefinition::CreateTrack1();
    RaceResults::SetResultIndex(0);
    Ref<RaceResults::IntList>(RaceResults::GetLapCounts())->Add(5);
    RaceResults::SetTargetsEnabled(true);
    Ref<RaceResults::BoolList>(RaceResults::GetCleanLaps())->Add(true);
}

namespace
{
void RaceResultsScreen_ctor(RaceResultsScreen* self, const Method*)
{
    Ref<RaceResultsScreen>(self)->Construct();
}
void RaceResultsScreen_OnVideoResult(RaceResultsScreen* self, int32_t result, const Method*)
{
    Ref<RaceResultsScreen>(self)->OnVideoResult(result);
}
// The method is static, so the object argument is ignored.
void RaceResultsScreen_FillSampleResults(void*, const Method*)
{
    RaceResultsScreen::FillSampleResults();
}
} // namespace

// Registers the fields and methods under text names. Invoke and the tween callback find their
// methods through such names, so a name here and the text that refers to it must change together.
// The private fields are those this code fills itself.
VANTOR_CLASS_BEGIN(RaceResultsScreen, "", "RaceResultsScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(trackAtlas, vantor::kFieldPublic)
VANTOR_FIELD(trackImage, vantor::kFieldPublic)
VANTOR_FIELD(timeCaption, vantor::kFieldPublic)
VANTOR_FIELD(bestCaption, vantor::kFieldPublic)
VANTOR_FIELD(timeLabel, vantor::kFieldPublic)
VANTOR_FIELD(bestLabel, vantor::kFieldPublic)
VANTOR_FIELD(newRecordBadge, vantor::kFieldPublic)
VANTOR_FIELD(resultsPanelTween, vantor::kFieldPublic)
VANTOR_FIELD(nextPanelTween, vantor::kFieldPublic)
VANTOR_FIELD(button1, vantor::kFieldPublic)
VANTOR_FIELD(button2, vantor::kFieldPublic)
VANTOR_FIELD(button3, vantor::kFieldPublic)
VANTOR_FIELD(button4, vantor::kFieldPublic)
VANTOR_FIELD(rowTitleLabels, vantor::kFieldPublic)
VANTOR_FIELD(rowAmountLabels, vantor::kFieldPublic)
VANTOR_FIELD(totalLabel, vantor::kFieldPublic)
VANTOR_FIELD(buttonsPanel, vantor::kFieldPublic)
VANTOR_FIELD(tickSound, vantor::kFieldPublic)
VANTOR_FIELD(rowDoneSound, vantor::kFieldPublic)
VANTOR_FIELD(rowShowSound, vantor::kFieldPublic)
VANTOR_FIELD(videoButton, vantor::kFieldPublic)
VANTOR_FIELD(numberLabelA, vantor::kFieldPublic)
VANTOR_FIELD(numberLabelB, vantor::kFieldPublic)
VANTOR_FIELD(navigator, vantor::kFieldPrivate)
VANTOR_FIELD(carFactory, vantor::kFieldPrivate)
VANTOR_FIELD(header, vantor::kFieldPrivate)
VANTOR_FIELD(car, vantor::kFieldPrivate)
VANTOR_FIELD(carModel, vantor::kFieldPrivate)
VANTOR_FIELD(state, vantor::kFieldPrivate)
VANTOR_FIELD(timer, vantor::kFieldPrivate)
VANTOR_FIELD(rewardAmounts, vantor::kFieldPrivate)
VANTOR_FIELD(countedTotal, vantor::kFieldPrivate)
VANTOR_FIELD(currentRow, vantor::kFieldPrivate)
VANTOR_FIELD(rewardFactor, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &RaceResultsScreen_ctor)
VANTOR_METHOD("Start", &Call<&RaceResultsScreen::Start>)
VANTOR_METHOD("Update", &Call<&RaceResultsScreen::Update>)
VANTOR_METHOD("ShowTrackImage", &Call<&RaceResultsScreen::ShowTrackImage>)
VANTOR_METHOD("WaitForRows", &Call<&RaceResultsScreen::WaitForRows>)
VANTOR_METHOD("CountRewards", &Call<&RaceResultsScreen::CountRewards>)
VANTOR_METHOD("PlayRowSound", &Call<&RaceResultsScreen::PlayRowSound>)
VANTOR_METHOD("OnContinue", &Call<&RaceResultsScreen::OnContinue>)
VANTOR_METHOD("OnGoToScene16", &Call<&RaceResultsScreen::OnGoToScene16>)
VANTOR_METHOD("OnFreeDrive", &Call<&RaceResultsScreen::OnFreeDrive>)
VANTOR_METHOD("OnRetry", &Call<&RaceResultsScreen::OnRetry>)
VANTOR_METHOD("OnHome", &Call<&RaceResultsScreen::OnHome>)
VANTOR_METHOD("HideResultsPanel", &Call<&RaceResultsScreen::HideResultsPanel>)
VANTOR_METHOD("OnResultsPanelHidden", &Call<&RaceResultsScreen::OnResultsPanelHidden>)
VANTOR_METHOD("ShowNextPanel", &Call<&RaceResultsScreen::ShowNextPanel>)
VANTOR_METHOD("OnWatchVideo", &Call<&RaceResultsScreen::OnWatchVideo>)
VANTOR_METHOD("OnVideoResult", &RaceResultsScreen_OnVideoResult)
VANTOR_METHOD("GrantVideoReward", &Call<&RaceResultsScreen::GrantVideoReward>)
VANTOR_METHOD("OnVideoSkipped", &Call<&RaceResultsScreen::OnVideoSkipped>)
VANTOR_METHOD("OnVideoFailed", &Call<&RaceResultsScreen::OnVideoFailed>)
VANTOR_STATIC_METHOD("FillSampleResults", &RaceResultsScreen_FillSampleResults)
VANTOR_CLASS_END()
} // namespace game
