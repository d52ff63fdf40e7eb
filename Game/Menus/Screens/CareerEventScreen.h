#pragma once

// The career event scene: one full-width page per event of the chosen series in a paged scroll view and a
// row of numbered buttons under them. A page shows one event (title, description, the allowed car's name
// and picture, the three target results, the player's best and the medal it earned); touching it starts
// the event's race. A button shows an event's number and medal and scrolls to its page; a counter follows
// the page. Coming back from a race of the same series the screen opens on that race's page. Medal codes
// are the career's (0 gold, 1 silver, 2 bronze); any other code shows the bronze sprite in black.

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Menus/Widgets/AssortedWidgets.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/Vantor/CoreLibrary/VoidCallback.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CareerEvent;
struct CareerSeries;
struct EventPage;

using EventPageCallback = vantor::VoidCallback<EventPage*>;

// The medal sprite of the code on the sprite; any code but gold, silver and bronze: bronze in black.
void ShowMedal(uikit::UISprite* sprite, int32_t code);

struct EventPage : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(EventPage);
    vantor::Ref<EventPageCallback> onClick;
    vantor::Ref<CareerSeries> series;
    vantor::Ref<CareerEvent> event;
    int32_t index;
    vantor::Ref<uikit::UILabel> titleLabel;
    vantor::Ref<uikit::UILabel> descriptionLabel;
    vantor::Ref<uikit::UILabel> carNameLabel;
    vantor::Ref<uikit::UITexture> carPicture;
    vantor::Ref<uikit::UILabel> goldLabel;
    vantor::Ref<uikit::UILabel> silverLabel;
    vantor::Ref<uikit::UILabel> bronzeLabel;
    vantor::Ref<uikit::UILabel> bestResultLabel;
    vantor::Ref<uikit::UISprite> medalSprite;
    vantor::Ref<uikit::UILabel> bestCaptionLabel;

    void SetGoldText(vantor::ManagedString* text);
    void SetSilverText(vantor::ManagedString* text);
    void SetBronzeText(vantor::ManagedString* text);
    void SetTitleText(vantor::ManagedString* text);
    void SetDescriptionText(vantor::ManagedString* text);
    void SetCarNameText(vantor::ManagedString* text);
    void SetCarPicture(kavraengine::Texture* texture);
    // The best result and the medal it earns on `event`; an empty text also empties the caption.
    void SetBestResult(vantor::ManagedString* text);
    void SetMedal(int32_t code);
    vantor::ManagedString* GetTitleText();
    vantor::ManagedString* GetDescriptionText();
    vantor::ManagedString* GetCarNameText();
    vantor::ManagedString* GetGoldText();
    vantor::ManagedString* GetSilverText();
    vantor::ManagedString* GetBronzeText();
    vantor::ManagedString* GetBestResultText();
    // The picture as a 2D texture, or null.
    kavraengine::Texture2D* GetCarPicture();
    void OnClick();
};

struct EventButton : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(EventButton);
    vantor::Ref<RowIndexCallback> onClick;
    vantor::Ref<CareerEvent> event;
    vantor::Ref<uikit::UILabel> numberLabel;
    vantor::Ref<uikit::UISprite> medalSprite;
    int32_t number;

    // Shows the text and reads it back as the number; a text that is not a whole number leaves the
    // number as it was and writes one error line.
    void SetNumber(vantor::ManagedString* text);
    void SetMedal(int32_t code);
    void SetMedalForResult(vantor::ManagedString* result);
    vantor::ManagedString* GetNumberText();
    void OnClick();
};

struct CareerEventScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CareerEventScreen);

    static constexpr float kPageInset = 34.0f;    // page width = view width - inset
    static constexpr int32_t kButtonsPerRow = 10; // the button cells are computed for ten events
    static constexpr float kFadeInSeconds = 0.8f;

    vantor::Ref<uikit::UILabel> seriesTitleLabel;
    vantor::Ref<uikit::UILabel> pageCounterLabel;
    vantor::Ref<uikit::UIPanel> panel;
    vantor::Ref<uikit::UIGrid> pageGrid;
    vantor::Ref<uikit::UICenterScrollViewOnChild> pageCentre;
    vantor::Ref<uikit::SpringPanel> pageSpring;
    vantor::Ref<uikit::UIGrid> buttonGrid;
    vantor::Ref<SceneNavigator> navigator;
    vantor::Ref<MenuHeader> header;
    float pageWidth;

    // The series the career series screen chose; a new first series when none is set at start.
    static vantor::Ref<CareerSeries> selectedSeries;

    void Start();
    void BuildPages();
    void BuildButtons();
    kavraengine::Transform* CreatePage(CareerSeries* series, int32_t index);
    kavraengine::Transform* CreateButton(CareerSeries* series, int32_t index);
    // By aspect class: 1 → 60, 2 → 70, 0 → 80.
    static float GetButtonSize();
    // 1-based page number.
    void ScrollToPage(int32_t page);
    // The page of the spring's target (page 1 while the view has no width), the separator, the count.
    void UpdatePageLabel();
    void OnPageClicked(EventPage* page);
    // Run by name from the coroutines: the build at the first end of frame, the scroll to the last race's
    // page at the next.
    void ScrollToLastRaceNow();

private:
    float ViewWidth();
    int32_t EventCount();
};
} // namespace game
