#include "Game/Menus/Screens/CareerEventScreen.h"

#include <string>

#include "Game/Data/Career.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Platform/Vantor/CoreLibrary/Convert.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
void Show(const Ref<uikit::UILabel>& label, ManagedString* text)
{
    if (ke::Object::Exists(label.Get()))
        Ref<uikit::UILabel>(label)->SetText(text);
}

ManagedString* TextOf(const Ref<uikit::UILabel>& label)
{
    return ke::Object::Exists(label.Get()) ? Ref<uikit::UILabel>(label)->GetText() : nullptr;
}
} // namespace

void ShowMedal(uikit::UISprite* sprite, int32_t code)
{
    Ref<uikit::UISprite> held(sprite);
    if (!ke::Object::Exists(held.Get()))
        return;
    switch (code)
    {
    case kMedalGold:
        held->SetSpriteName(vantor::StringNew(texts::kMedalGoldSprite));
        break;
    case kMedalSilver:
        held->SetSpriteName(vantor::StringNew(texts::kMedalSilverSprite));
        break;
    case kMedalBronze:
        held->SetSpriteName(vantor::StringNew(texts::kMedalBronzeSprite));
        break;
    default:
        held->SetSpriteName(vantor::StringNew(texts::kMedalBronzeSprite));
        held->SetColor(ke::Color{0.0f, 0.0f, 0.0f, 1.0f});
        break;
    }
}

// ---- EventPage

void EventPage::SetGoldText(ManagedString* text)
{
    Show(goldLabel, text);
}
void EventPage::SetSilverText(ManagedString* text)
{
    Show(silverLabel, text);
}
void EventPage::SetBronzeText(ManagedString* text)
{
    Show(bronzeLabel, text);
}
void EventPage::SetTitleText(ManagedString* text)
{
    Show(titleLabel, text);
}
void EventPage::SetDescriptionText(ManagedString* text)
{
    Show(descriptionLabel, text);
}
void EventPage::SetCarNameText(ManagedString* text)
{
    Show(carNameLabel, text);
}

void EventPage::SetCarPicture(ke::Texture* texture)
{
    if (ke::Object::Exists(carPicture.Get()))
        Ref<uikit::UITexture>(carPicture)->SetMainTexture(texture);
}

void EventPage::SetBestResult(ManagedString* text)
{
    Show(bestResultLabel, text);
    SetMedal(CareerEvent::ComputeMedal(text, event.Get()));
    if (text == nullptr || text->length == 0)
        Show(bestCaptionLabel, vantor::StringNew(""));
}

void EventPage::SetMedal(int32_t code)
{
    ShowMedal(medalSprite.Get(), code);
}

ManagedString* EventPage::GetTitleText()
{
    return TextOf(titleLabel);
}
ManagedString* EventPage::GetDescriptionText()
{
    return TextOf(descriptionLabel);
}
ManagedString* EventPage::GetCarNameText()
{
    return TextOf(carNameLabel);
}
ManagedString* EventPage::GetGoldText()
{
    return TextOf(goldLabel);
}
ManagedString* EventPage::GetSilverText()
{
    return TextOf(silverLabel);
}
ManagedString* EventPage::GetBronzeText()
{
    return TextOf(bronzeLabel);
}
ManagedString* EventPage::GetBestResultText()
{
    return TextOf(bestResultLabel);
}

ke::Texture2D* EventPage::GetCarPicture()
{
    if (!ke::Object::Exists(carPicture.Get()))
        return nullptr;
    return vantor::As<ke::Texture2D>(Ref<uikit::UITexture>(carPicture)->GetMainTexture());
}

void EventPage::OnClick()
{
    if (onClick.Get() != nullptr)
        EventPageCallback::InvokeOn(onClick.Get(), this);
}

// ---- EventButton

void EventButton::SetNumber(ManagedString* text)
{
    Show(numberLabel, text);
    int32_t value = 0;
    if (text == nullptr || !vantor::TryParseInt32(text, value))
    {
        char shown[64] = "";
        if (text != nullptr)
            vantor::StringToUtf8(text, shown, sizeof shown);
        ke::Debug::LogError(vantor::StringNew(
            ("EventButton: \"" + std::string(shown) + "\" is not a button number; kept " + std::to_string(number))
                .c_str()));
        return;
    }
    number = value;
}

void EventButton::SetMedal(int32_t code)
{
    ShowMedal(medalSprite.Get(), code);
}

void EventButton::SetMedalForResult(ManagedString* result)
{
    SetMedal(CareerEvent::ComputeMedal(result, event.Get()));
}

ManagedString* EventButton::GetNumberText()
{
    return TextOf(numberLabel);
}

void EventButton::OnClick()
{
    if (onClick.Get() != nullptr)
        RowIndexCallback::InvokeOn(onClick.Get(), number);
}

namespace
{
void EventPage_SetGoldText(EventPage* self, ManagedString* text, const Method*)
{
    Ref<EventPage>(self)->SetGoldText(text);
}
void EventPage_SetSilverText(EventPage* self, ManagedString* text, const Method*)
{
    Ref<EventPage>(self)->SetSilverText(text);
}
void EventPage_SetBronzeText(EventPage* self, ManagedString* text, const Method*)
{
    Ref<EventPage>(self)->SetBronzeText(text);
}
void EventPage_SetTitleText(EventPage* self, ManagedString* text, const Method*)
{
    Ref<EventPage>(self)->SetTitleText(text);
}
void EventPage_SetDescriptionText(EventPage* self, ManagedString* text, const Method*)
{
    Ref<EventPage>(self)->SetDescriptionText(text);
}
void EventPage_SetCarNameText(EventPage* self, ManagedString* text, const Method*)
{
    Ref<EventPage>(self)->SetCarNameText(text);
}
void EventPage_SetCarPicture(EventPage* self, ke::Texture* texture, const Method*)
{
    Ref<EventPage>(self)->SetCarPicture(texture);
}
void EventPage_SetBestResult(EventPage* self, ManagedString* text, const Method*)
{
    Ref<EventPage>(self)->SetBestResult(text);
}
void EventPage_SetMedal(EventPage* self, int32_t code, const Method*)
{
    Ref<EventPage>(self)->SetMedal(code);
}
ManagedString* EventPage_GetTitleText(EventPage* self, const Method*)
{
    return Ref<EventPage>(self)->GetTitleText();
}
ManagedString* EventPage_GetDescriptionText(EventPage* self, const Method*)
{
    return Ref<EventPage>(self)->GetDescriptionText();
}
ManagedString* EventPage_GetCarNameText(EventPage* self, const Method*)
{
    return Ref<EventPage>(self)->GetCarNameText();
}
ManagedString* EventPage_GetGoldText(EventPage* self, const Method*)
{
    return Ref<EventPage>(self)->GetGoldText();
}
ManagedString* EventPage_GetSilverText(EventPage* self, const Method*)
{
    return Ref<EventPage>(self)->GetSilverText();
}
ManagedString* EventPage_GetBronzeText(EventPage* self, const Method*)
{
    return Ref<EventPage>(self)->GetBronzeText();
}
ManagedString* EventPage_GetBestResultText(EventPage* self, const Method*)
{
    return Ref<EventPage>(self)->GetBestResultText();
}
ke::Texture2D* EventPage_GetCarPicture(EventPage* self, const Method*)
{
    return Ref<EventPage>(self)->GetCarPicture();
}
void EventPage_OnClick(EventPage* self, const Method*)
{
    Ref<EventPage>(self)->OnClick();
}
void EventButton_SetNumber(EventButton* self, ManagedString* text, const Method*)
{
    Ref<EventButton>(self)->SetNumber(text);
}
void EventButton_SetMedal(EventButton* self, int32_t code, const Method*)
{
    Ref<EventButton>(self)->SetMedal(code);
}
void EventButton_SetMedalForResult(EventButton* self, ManagedString* result, const Method*)
{
    Ref<EventButton>(self)->SetMedalForResult(result);
}
ManagedString* EventButton_GetNumberText(EventButton* self, const Method*)
{
    return Ref<EventButton>(self)->GetNumberText();
}
void EventButton_OnClick(EventButton* self, const Method*)
{
    Ref<EventButton>(self)->OnClick();
}
} // namespace

VANTOR_CLASS_BEGIN(EventPage, "", "EventPage", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onClick, vantor::kFieldPublic)
VANTOR_FIELD(series, vantor::kFieldPublic)
VANTOR_FIELD(event, vantor::kFieldPublic)
VANTOR_FIELD(index, vantor::kFieldPublic)
VANTOR_FIELD(titleLabel, vantor::kFieldPublic)
VANTOR_FIELD(descriptionLabel, vantor::kFieldPublic)
VANTOR_FIELD(carNameLabel, vantor::kFieldPublic)
VANTOR_FIELD(carPicture, vantor::kFieldPublic)
VANTOR_FIELD(goldLabel, vantor::kFieldPublic)
VANTOR_FIELD(silverLabel, vantor::kFieldPublic)
VANTOR_FIELD(bronzeLabel, vantor::kFieldPublic)
VANTOR_FIELD(bestResultLabel, vantor::kFieldPublic)
VANTOR_FIELD(medalSprite, vantor::kFieldPublic)
VANTOR_FIELD(bestCaptionLabel, vantor::kFieldPublic)
VANTOR_METHOD("SetGoldText", &EventPage_SetGoldText)
VANTOR_METHOD("SetSilverText", &EventPage_SetSilverText)
VANTOR_METHOD("SetBronzeText", &EventPage_SetBronzeText)
VANTOR_METHOD("SetTitleText", &EventPage_SetTitleText)
VANTOR_METHOD("SetDescriptionText", &EventPage_SetDescriptionText)
VANTOR_METHOD("SetCarNameText", &EventPage_SetCarNameText)
VANTOR_METHOD("SetCarPicture", &EventPage_SetCarPicture)
VANTOR_METHOD("SetBestResult", &EventPage_SetBestResult)
VANTOR_METHOD("SetMedal", &EventPage_SetMedal)
VANTOR_METHOD("GetTitleText", &EventPage_GetTitleText)
VANTOR_METHOD("GetDescriptionText", &EventPage_GetDescriptionText)
VANTOR_METHOD("GetCarNameText", &EventPage_GetCarNameText)
VANTOR_METHOD("GetGoldText", &EventPage_GetGoldText)
VANTOR_METHOD("GetSilverText", &EventPage_GetSilverText)
VANTOR_METHOD("GetBronzeText", &EventPage_GetBronzeText)
VANTOR_METHOD("GetBestResultText", &EventPage_GetBestResultText)
VANTOR_METHOD("GetCarPicture", &EventPage_GetCarPicture)
VANTOR_METHOD("OnClick", &EventPage_OnClick)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(EventButton, "", "EventButton", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onClick, vantor::kFieldPublic)
VANTOR_FIELD(event, vantor::kFieldPublic)
VANTOR_FIELD(numberLabel, vantor::kFieldPublic)
VANTOR_FIELD(medalSprite, vantor::kFieldPublic)
VANTOR_FIELD(number, vantor::kFieldPublic)
VANTOR_METHOD("SetNumber", &EventButton_SetNumber)
VANTOR_METHOD("SetMedal", &EventButton_SetMedal)
VANTOR_METHOD("SetMedalForResult", &EventButton_SetMedalForResult)
VANTOR_METHOD("GetNumberText", &EventButton_GetNumberText)
VANTOR_METHOD("OnClick", &EventButton_OnClick)
VANTOR_CLASS_END()
} // namespace game
