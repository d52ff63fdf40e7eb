#pragma once

// The one modal popup of a scene. PopupManager, a plain object made on first use and kept for the run,
// instantiates one of three popup prefabs (standard, pages, choice) under the scene's UI root and hands the
// content to the PopupWindow inside it. The window fades its backdrop and itself in, glides into place,
// takes one answer, then fades and falls away before its prefab instance destroys itself. A button is a
// PopupButton: a callback and a kind 0-9 that picks the caption and the click sound. Every step runs on
// real time (the engine's unscaled frame time), so the popup moves at full speed while the game is slowed.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct UiFader;

// A popup button: the callback it runs (may be null) and its kind.
struct PopupButton : vantor::Object
{
    VANTOR_DECLARE_CLASS(PopupButton);
    vantor::Ref<vantor::Action> callback;
    int32_t kind;

    static PopupButton* New(vantor::Action* callback, int32_t kind);
    // The caption key of a kind: kinds 1-9 their own, 0 and any other value the first.
    static const char* CaptionKey(int32_t kind);
    // The localised caption of this button's kind.
    vantor::ManagedString* GetCaption() const;
};

// The two amounts and three buttons of the standard popup's amount panel.
struct PopupAmountPanel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(PopupAmountPanel);
    vantor::Ref<vantor::Action> primaryCallback;
    vantor::Ref<vantor::Action> secondaryCallback;
    vantor::Ref<vantor::Action> confirmCallback;
    vantor::Ref<uikit::UILabel> amount1Label;
    vantor::Ref<uikit::UILabel> amount2Label;

    // An integer text is shown through the amount pattern (the first with the suffix); any other text is
    // shown as it is.
    void SetAmount1(vantor::ManagedString* text);
    void SetAmount2(vantor::ManagedString* text);
    vantor::ManagedString* GetAmount1Text();
    vantor::ManagedString* GetAmount2Text();
    void OnPrimary();
    void OnSecondary();
    void OnConfirm();
};

struct PopupWindow : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(PopupWindow);

    // The prefab's parts, in this order.
    vantor::Ref<kavraengine::Component> windowRoot;
    vantor::Ref<uikit::UIWidget> windowWidget;
    vantor::Ref<uikit::UISprite> iconSprite;
    vantor::Ref<uikit::UILabel> messageLabel;
    vantor::Ref<uikit::UILabel> primaryLabel;
    vantor::Ref<uikit::UILabel> secondaryLabel;
    vantor::Ref<uikit::UILabel> singleLabel;
    vantor::Ref<kavraengine::Component> secondaryButton;
    vantor::Ref<kavraengine::Component> primaryButton;
    vantor::Ref<kavraengine::Component> singleButton;
    vantor::Ref<uikit::UIWidget> backdrop;
    vantor::Ref<uikit::TweenScale> scaleTween;
    vantor::Ref<PopupAmountPanel> amountPanel;
    vantor::Ref<uikit::UIScrollView> scrollView;
    vantor::Ref<uikit::UIRectBase> messageArea;
    vantor::Ref<uikit::UILabel> titleLabel;
    // Run time.
    vantor::Ref<vantor::Action> secondaryCallback;
    vantor::Ref<vantor::Action> primaryCallback;
    vantor::Ref<vantor::Action> closeCallback;
    vantor::Ref<vantor::Action> afterCloseCallback;
    vantor::Ref<vantor::Action> pagesFinishedCallback;
    bool answered;
    kavraengine::Vector3 homePosition;
    kavraengine::Vector3 targetPosition;
    bool leaving;
    vantor::Ref<vantor::List<vantor::Ref<vantor::ManagedString>>> pages;
    int32_t pageIndex;
    vantor::Ref<PopupButton> secondaryRecord;
    vantor::Ref<PopupButton> primaryRecord;
    vantor::Ref<PopupButton> pendingSecondary;
    vantor::Ref<PopupButton> pendingPrimary;
    int32_t pendingIconKind;
    vantor::Ref<vantor::ManagedString> pendingTitle;
    vantor::Ref<vantor::ManagedString> pendingMessage;
    int32_t pendingHeight;
    int32_t pendingAmount1;
    int32_t pendingAmount2;
    vantor::Ref<vantor::Action> pendingAmountPrimary;
    vantor::Ref<vantor::Action> pendingAmountSecondary;
    vantor::Ref<vantor::Action> pendingConfirm;
    // The amount panel's closures of a normal amount open (they set `answered` and run these).
    vantor::Ref<vantor::Action> amountPrimary;
    vantor::Ref<vantor::Action> amountSecondary;
    // Languages 6 and 7: the layout is refreshed once the frame that changed the message has ended.
    bool refreshPending;

    static constexpr float kBackdropAlpha = 0.5f;
    static constexpr float kBackdropInSeconds = 0.4f;
    static constexpr float kWindowInSeconds = 0.6f;
    static constexpr float kBackdropOutSeconds = 1.2f;
    static constexpr float kWindowOutSeconds = 0.5f;
    static constexpr float kGlideDrop = 20.0f;
    static constexpr float kLeaveLift = 5.0f;
    static constexpr int32_t kMaxHeight = 400;
    static constexpr int32_t kFrameHeight = 227;
    static constexpr int32_t kAmountsHeight = 360;

    void Start();
    void Update();

    void Open(vantor::ManagedString* title, int32_t iconKind, vantor::ManagedString* message,
              PopupButton* primary, PopupButton* secondary);
    void OpenUntitled(int32_t iconKind, vantor::ManagedString* message, PopupButton* primary,
                      PopupButton* secondary);
    void OpenUntitledSingle(int32_t iconKind, vantor::ManagedString* message, PopupButton* primary);
    void OpenAmounts(vantor::ManagedString* title, int32_t amount1, int32_t amount2, vantor::Action* primary,
                     vantor::Action* secondary, vantor::Action* confirm);
    void OpenPages(vantor::List<vantor::Ref<vantor::ManagedString>>* pageTexts, vantor::Action* finished);
    void OpenChoice(vantor::ManagedString* title, PopupButton* first, PopupButton* second,
                    vantor::Action* close);
    void Close(vantor::Action* afterClose);
    void CloseNoCallback() { Close(nullptr); }

    void OnBackdropShown();
    void OnBackdropHidden();
    void OnShrinkFinished();
    void OnGrowFinished();
    void OnAmountPrimary();
    void OnAmountSecondary();
    void OnAmountClosurePrimary();
    void OnAmountClosureSecondary();

    void OnPrimaryButton();
    void OnSecondaryButton();
    void OnCloseButton();
    void OnNextPage();
    void OnMessageClicked();

    void SetTitle(vantor::ManagedString* title);
    void SetIcon(int32_t iconKind);
    void SetMessage(vantor::ManagedString* text, bool resize);
    void SetMessageAndResize(vantor::ManagedString* text) { SetMessage(text, true); }
    void SetButtons(PopupButton* primary, PopupButton* secondary);
    void SetSingleButton(PopupButton* primary) { SetButtons(primary, nullptr); }
    void HideTwoButtons();
    void RefreshLayout();
    // Interface sound of a button kind: 1, 4, 7 → 1; 0, 2, 3, 5, 6 → 0; 8 and up (and below 0) → none (-1).
    static int32_t ButtonSoundOf(int32_t kind);
    static void PlayButtonSound(int32_t kind);
    // Messages may carry texts from the server: a tapped link is opened only when it is an http or https
    // link (scheme letters in any case); any other is logged and left.
    static bool IsWebLink(vantor::ManagedString* link);

private:
    UiFader* WindowFader();
    UiFader* BackdropFader();
    kavraengine::Transform* RootTransform();
    void ShowFromNothing();
    void FadeInFromNothing();
    bool PlayScale(float from, float to, vantor::Action* finished);
    void StartShrink();
    void Answer(vantor::Action* callback);
};

struct PopupManager : vantor::Object
{
    VANTOR_DECLARE_CLASS(PopupManager);

    vantor::Ref<kavraengine::GameObject> standardPopup;
    vantor::Ref<kavraengine::GameObject> pagePopup;
    vantor::Ref<kavraengine::GameObject> choicePopup;
    // The window of the instance made last (shared by the three kinds).
    vantor::Ref<PopupWindow> window;

    static vantor::Ref<PopupManager> s_Instance;

    static PopupManager* GetInstance();
    // The title and message as given (the callers localise them); icon kind 0 or 1.
    void Show(vantor::ManagedString* title, int32_t iconKind, vantor::ManagedString* message,
              PopupButton* primary, PopupButton* secondary);
    void ShowSingle(vantor::ManagedString* title, int32_t iconKind, vantor::ManagedString* message,
                    PopupButton* primary);
    void ShowAmounts(vantor::ManagedString* title, int32_t amount1, int32_t amount2, vantor::Action* primary,
                     vantor::Action* secondary, vantor::Action* confirm);
    void ShowPages(vantor::List<vantor::Ref<vantor::ManagedString>>* pages, vantor::Action* finished);
    void ShowChoice(vantor::ManagedString* title, PopupButton* first, PopupButton* second,
                    vantor::Action* close);
    // Closes the live window, if any.
    void Hide();
    // Closes the live window and runs the callback once it has gone; with no live window the callback runs
    // at once (a popup that died with its scene must not hold back what waits for it).
    void HideThen(vantor::Action* callback);
    // The live window, or null.
    PopupWindow* LiveWindow();

private:
    // The window of the popup kept in `instance` (made again from the prefab when missing); null when the
    // prefab, the UI root or the window is missing (one error line).
    PopupWindow* Ensure(vantor::Ref<kavraengine::GameObject>& instance, const char* prefabPath);
};
} // namespace game
