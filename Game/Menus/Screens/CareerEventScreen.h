#pragma once

// The career event scene's pages and buttons: a page shows one event of a series (title, description,
// the allowed car's name and picture, the three target results, the player's best and the medal it
// earned) and a button shows an event's number and medal. Medal codes are the career's (0 gold,
// 1 silver, 2 bronze); any other code shows the bronze sprite in black.

#include <cstdint>

#include "Game/Menus/Widgets/AssortedWidgets.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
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
} // namespace game
