#pragma once

// The race results and rewards screen: after a race it turns the finished race (RaceResults and the race
// settings of RaceController) into a column of reward rows, stores the medals and the best result at
// once, shows the time against the best, and after the rows came in counts them down one unit of soft
// currency per frame into the account (a tap or touch pays the rest at once); then the buttons panel.
// A rewarded video through the advertising client pays one unit of hard currency.

#include <cstdint>

#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct PressReleaseButton;
struct SceneNavigator;
struct CarModelFactory;
struct CarModel;
struct MenuHeader;
struct GarageCar;
struct Achievement;

struct RaceResultsScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RaceResultsScreen);

    using LabelList = vantor::List<vantor::Ref<uikit::UILabel>>;
    using AmountList = vantor::List<int32_t>;

    enum : int32_t
    {
        kStateRowsAppearing = 0,
        kStateCounting = 1,
        kStateCounted = 6,
        kStateContinued = 7,
    };
    static constexpr int32_t kFinishReward = 100;
    static constexpr int32_t kMedalReward = 100;
    static constexpr int32_t kTargetUnitReward = 50;
    static constexpr float kTickSeconds = 0.05f;

    vantor::Ref<uikit::UIAtlas> trackAtlas;
    vantor::Ref<uikit::UISprite> trackImage;
    vantor::Ref<uikit::UILabel> timeCaption;
    vantor::Ref<uikit::UILabel> bestCaption;
    vantor::Ref<uikit::UILabel> timeLabel;
    vantor::Ref<uikit::UILabel> bestLabel;
    vantor::Ref<kavraengine::Component> newRecordBadge;
    vantor::Ref<uikit::UITween> resultsPanelTween;
    vantor::Ref<uikit::UITween> nextPanelTween;
    vantor::Ref<PressReleaseButton> button1;
    vantor::Ref<PressReleaseButton> button2;
    vantor::Ref<PressReleaseButton> button3;
    vantor::Ref<PressReleaseButton> button4;
    vantor::Ref<LabelList> rowTitleLabels;
    vantor::Ref<LabelList> rowAmountLabels;
    vantor::Ref<uikit::UILabel> totalLabel;
    vantor::Ref<kavraengine::Component> buttonsPanel;
    vantor::Ref<kavraengine::AudioSource> tickSound;
    vantor::Ref<kavraengine::AudioSource> rowDoneSound;
    vantor::Ref<kavraengine::AudioSource> rowShowSound;
    vantor::Ref<kavraengine::GameObject> videoButton;
    vantor::Ref<uikit::UILabel> numberLabelA;
    vantor::Ref<uikit::UILabel> numberLabelB;
    vantor::Ref<SceneNavigator> navigator;
    vantor::Ref<CarModelFactory> carFactory;
    vantor::Ref<MenuHeader> header;
    vantor::Ref<GarageCar> car;
    vantor::Ref<CarModel> carModel;
    int32_t state;
    float timer;
    vantor::Ref<AmountList> rewardAmounts;
    int32_t countedTotal;
    int32_t currentRow;
    float rewardFactor;
    // The milestones that Continue collected, until the reward reveal takes them over.

    void Construct();
    void Start();
    void Update();

    // Start-up steps 3, 4, 10 and 11: the reward rows, the medals and the best result.
    void BuildRewardRows();
    // The car whose model the best result is kept for: the race controller's race car (the owned car it was
    // built from); without one, the screen's car, else the selected car, else the default car.
    GarageCar* RacedCar();
    static GarageCar* SelectedOrDefaultCar();
    // Step 12: the rows' texts, tweens and sounds.
    void ShowRows();
    void ShowTrackImage();
    void WaitForRows();
    void CountRewards();
    void PlayRowSound();

    void OnContinue();
    void OnGoToScene16();
    void OnFreeDrive();
    void OnRetry();
    void OnHome();
    void HideResultsPanel();
    void OnResultsPanelHidden();
    void ShowNextPanel();

    void OnWatchVideo();
    void OnVideoResult(int32_t result);
    void GrantVideoReward();
    void OnVideoSkipped();
    void OnVideoFailed();

    static void FillSampleResults();

    // The finish row of modes 1, 2 and 4: ceil(length x factor x reward factor x laps), in single
    // precision in that order.
    static int32_t DistanceReward(int32_t length, float factor, float rewardFactor, int32_t laps);
    // The race time as minutes:seconds.milliseconds; NaN, infinite or negative times read as 0.
    static vantor::ManagedString* FormatRaceTime(float seconds);

private:
    void SetAmount(int32_t row, int32_t amount);
    void SetAmountLabel(int32_t row, int32_t amount);
    void SetTotalLabel();
    void Finish();
};
} // namespace game
