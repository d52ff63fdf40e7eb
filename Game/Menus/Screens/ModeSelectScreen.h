#pragma once

// The game mode select screen: one card per game mode in a centring scroll list, each variant of a mode a
// row on its card with the medal counts, the completion, the allowed car classes and the milestone rewards.
// A row is locked until the player holds enough medal marks over all modes. Choosing an unlocked variant
// (or the card of a mode without variants) writes the race settings and goes to the track select scene.
// Only mode ids and the race settings change; nothing is saved.

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Data/GameModes.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Game/Vehicle/Input/PageDots.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// One reward icon of a variant row: a sprite or a label, by the reward kind.
struct RewardIconSlot : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RewardIconSlot);
    vantor::Ref<uikit::UISprite> sprite;
    vantor::Ref<uikit::UILabel> label;

    void ShowPending(int32_t kind);
    void ShowAwarded(int32_t kind);
};

struct RowProgressBar : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RowProgressBar);
    vantor::Ref<uikit::UIProgressBar> bar;

    void SetValue(float value);
};

struct ModeVariantRow : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ModeVariantRow);
    struct RowCallback : vantor::MulticastDelegate
    {
        VANTOR_DECLARE_CLASS(RowCallback);
        static RowCallback* New(vantor::Object* target, const char* methodName);
        void Invoke(ModeVariantRow* row);
    };
    using SlotList = vantor::List<vantor::Ref<RewardIconSlot>>;

    vantor::Ref<RowCallback> onLockedClick;
    vantor::Ref<RowCallback> onPlayClick;
    int32_t modeId;
    int32_t variantId;
    vantor::Ref<uikit::UILabel> titleLabel;
    vantor::Ref<kavraengine::GameObject> lockObject;
    vantor::Ref<uikit::UILabel> bronzeNeedLabel;
    vantor::Ref<uikit::UILabel> silverNeedLabel;
    vantor::Ref<uikit::UILabel> goldNeedLabel;
    vantor::Ref<uikit::UILabel> goldCountLabel;
    vantor::Ref<uikit::UILabel> silverCountLabel;
    vantor::Ref<uikit::UILabel> bronzeCountLabel;
    vantor::Ref<uikit::UILabel> completionLabel;
    vantor::Ref<uikit::UIGrid> classBadgeGrid;
    vantor::Ref<RowProgressBar> progressBar;
    vantor::Ref<SlotList> rewardSlots;
    vantor::Ref<CarClass::List> allowedClasses;
    int32_t usedRewardSlots;

    void Construct();
    void SetTitle(vantor::ManagedString* text);
    void SetGoldCount(vantor::ManagedString* text);
    void SetSilverCount(vantor::ManagedString* text);
    void SetBronzeCount(vantor::ManagedString* text);
    void SetBronzeNeed(vantor::ManagedString* text);
    void SetSilverNeed(vantor::ManagedString* text);
    void SetGoldNeed(vantor::ManagedString* text);
    // The label: p and the percent suffix; the bar: p / 100.
    void SetCompletion(int32_t percent);
    void SetLocked(bool locked);
    // A class badge from its prefab into the badge grid; the class joins allowedClasses.
    void AddClassBadge(CarClass* carClass);
    // The next reward slot shown for the kind; with every slot in use, one error line and nothing shown.
    void AddRewardIcon(int32_t kind, bool awarded);
    void OnLockedClick();
    void OnPlayClick();
    CarClass::List* GetAllowedClasses() { return allowedClasses.Get(); }
    vantor::ManagedString* GetTitle();
    vantor::ManagedString* GetGoldCount();
    vantor::ManagedString* GetSilverCount();
    vantor::ManagedString* GetBronzeCount();
    vantor::ManagedString* GetBronzeNeed();
    vantor::ManagedString* GetSilverNeed();
    vantor::ManagedString* GetGoldNeed();
    vantor::ManagedString* GetCompletion();
};

struct ModeCard : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ModeCard);
    struct CardCallback : vantor::MulticastDelegate
    {
        VANTOR_DECLARE_CLASS(CardCallback);
        static CardCallback* New(vantor::Object* target, const char* methodName);
        void Invoke(ModeCard* card);
    };

    vantor::Ref<CardCallback> onClick;
    int32_t index;
    int32_t modeId;
    vantor::Ref<uikit::UILabel> titleLabel;
    vantor::Ref<uikit::UITexture> icon;
    vantor::Ref<uikit::UILabel> completionLabel;
    vantor::Ref<kavraengine::GameObject> badge; // inactive in the prefab

    void SetTitle(vantor::ManagedString* text);
    void SetIcon(kavraengine::Texture* texture);
    // Activates the badge when true; never deactivates it.
    void ShowBadge(bool show);
    void HideCompletion();
    void SetCompletion(int32_t percent);
    bool IsBadgeShown();
    void OnClick();
    vantor::ManagedString* GetTitle();
    vantor::ManagedString* GetCompletion();
    // The widget's texture when it is a 2D texture, else null.
    kavraengine::Texture* GetIcon();
};

struct ModeSelectScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ModeSelectScreen);

    static constexpr float kBuildDelay = 0.1f;           // [s] after Start
    static constexpr int32_t kTrackCount = 4;            // the reference track list's length
    static constexpr float kRowTop = 130.0f;             // the first row's local y on its card
    static constexpr float kRowPitch = 128.0f;           // between two rows
    static constexpr float kRowLeft = -205.0f;

    vantor::Ref<uikit::UIGrid> modeGrid;
    vantor::Ref<uikit::UIScrollView> scrollView;
    vantor::Ref<uikit::UICenterScrollViewOnChild> centerOnChild;
    vantor::Ref<PageDots> dotIndicator;
    vantor::Ref<SceneNavigator> navigator;
    vantor::Ref<MenuHeader> header;

    static int32_t lastCardIndex; // the card centred last, for the whole run

    void Start();
    void BuildModeList();
    void OnCardCentred(kavraengine::GameObject* centred);
    void OnVariantChosen(ModeVariantRow* row);
    void OnModeCardChosen(ModeCard* card);
    void ShowLockedMessage(ModeVariantRow* row);
    void SetModeGrid(uikit::UIGrid* grid) { modeGrid = grid; }
    void SetScrollView(uikit::UIScrollView* view) { scrollView = view; }
    void SetCenterOnChild(uikit::UICenterScrollViewOnChild* centre) { centerOnChild = centre; }
    void SetDotIndicator(PageDots* dots) { dotIndicator = dots; }

private:
    void BuildCard(GameMode* mode, int32_t index, int32_t bronzeTotal, int32_t silverTotal, int32_t goldTotal);
    // The row's completion percent.
    int32_t BuildRow(ModeVariantRow* row, GameModeVariant* variant, int32_t bronzeTotal, int32_t silverTotal,
                     int32_t goldTotal);
    void GoToTrackSelect(int32_t mode, int32_t variant);
};
} // namespace game
