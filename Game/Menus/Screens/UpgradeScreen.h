#pragma once

// The car upgrade panel: a sliding panel of the main screen that lists one upgrade category's levels for
// the selected car as rows (installed, owned, or for sale at a price), previews a level's effect on power,
// weight and car class, and buys a level with soft currency or installs an owned one. Purchases and
// installations take effect on the car and the main screen at once and are saved at once.

#include <cstdint>

#include "Game/Data/Upgrades.h"
#include "Game/Vehicle/Input/PageDots.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/CoreLibrary/VoidCallback.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct GarageCar;
struct MainScreen;
struct UpgradeRow;
using UpgradeRowCallback = vantor::VoidCallback<UpgradeRow*>;

struct UpgradeRow : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UpgradeRow);

    static constexpr int32_t kForSale = 0;
    static constexpr int32_t kOwned = 1;
    static constexpr int32_t kInstalled = 2;

    // Stored, in this order.
    vantor::Ref<UpgradeRowCallback> onClick;
    vantor::Ref<UpgradeLevel> level;
    int32_t index;
    vantor::Ref<uikit::UILabel> nameLabel;
    vantor::Ref<uikit::UILabel> stateLabel;
    vantor::Ref<kavraengine::GameObject> installedMark;
    vantor::Ref<uikit::UIWidget> firstWidget;
    vantor::Ref<uikit::UITween> pulseTween;
    vantor::Ref<uikit::UIWidget> secondWidget;
    vantor::Ref<uikit::UITween> selectionTween;
    int32_t state;
    bool selected;

    void SetName(vantor::ManagedString* name);
    vantor::ManagedString* GetName();
    void SetState(int32_t value);
    int32_t GetState() { return state; }
    void SetSelected(bool value);
    bool IsSelected() { return selected; }
    void Deselect() { SetSelected(false); }
    void OnClick();
};

struct UpgradeScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UpgradeScreen);
    using RowList = vantor::List<vantor::Ref<UpgradeRow>>;

    static constexpr float kShowSeconds = 0.4f;
    static constexpr float kFollowDelay = 0.2f;     // [s] the second tween
    static constexpr float kThirdDelay = 0.4f;      // [s] the third tween
    static constexpr int32_t kTallBackground = 381; // more than kShortListLevels levels
    static constexpr int32_t kShortBackground = 303;
    static constexpr int32_t kShortListLevels = 3;
    static constexpr int32_t kNotEnoughItemKind = 4;

    // Stored, in this order.
    vantor::Ref<vantor::Action> onBack;
    vantor::Ref<uikit::UILabel> titleLabel;
    vantor::Ref<uikit::UISprite> categoryIcon;
    vantor::Ref<uikit::UILabel> levelNameLabel;
    vantor::Ref<uikit::UILabel> descriptionLabel;
    vantor::Ref<uikit::UIWidget> background;
    vantor::Ref<uikit::UIGrid> grid;
    vantor::Ref<kavraengine::Component> buyButton;
    vantor::Ref<kavraengine::Component> installButton;
    vantor::Ref<uikit::TweenAlpha> alphaTween;
    vantor::Ref<uikit::UITween> secondTween;
    vantor::Ref<uikit::UITween> thirdTween;
    vantor::Ref<uikit::UILabel> figuresLabel;
    vantor::Ref<uikit::UILabel> previewLabel;
    vantor::Ref<ClassBadge> currentBadge;
    vantor::Ref<ClassBadge> previewBadge;
    vantor::Ref<MainScreen> mainScreen;
    int32_t category;
    vantor::Ref<RowList> rows;
    vantor::Ref<UpgradeLevel::List> levels;
    vantor::Ref<vantor::Action> keptCallback;
    int32_t minimumIndex;
    int32_t selectedIndex;
    vantor::Ref<GarageCar> car;

    void Construct();
    void Start();
    void Setup(GarageCar* car, int32_t category);
    void Open(vantor::Action* callback);
    void Close(vantor::Action* callback);
    void OnBack();
    void OnBuyPressed();
    void OnInstallPressed();
    void ApplyInstall();
    // Takes the selected level as installed: rows, buttons, figures and the main screen follow.
    void InstallSelected();
    void SetInteractive(bool value);
    void OnShown();
    void OnHidden();
    void OnDestroy();
    void OnTransitionEnd();
    void OnRowClicked(UpgradeRow* row);

    void RefreshHeader();
    void ClearRows();
    void BuildRows();
    void RefreshRowStates();
    void RefreshButtons();
    void RefreshFigures();
    void ShowPreview(UpgradeLevel* candidate);
    void ShowPrerequisiteNotice(UpgradeLevel* prerequisite);
    // The car's highest offered level of the category (the tyres: the number of their levels).
    int32_t HighestLevel();
    UpgradeRow* SelectedRow();
};

// The closure of one confirmed purchase: the panel, the level and its price.
struct UpgradePurchase : vantor::Object
{
    VANTOR_DECLARE_CLASS(UpgradePurchase);
    vantor::Ref<UpgradeScreen> screen;
    vantor::Ref<UpgradeLevel> level;
    int32_t price;

    static UpgradePurchase* New(UpgradeScreen* screen, UpgradeLevel* level, int32_t price);
    void Apply();
};
} // namespace game
