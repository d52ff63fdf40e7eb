/*
 * Shows the events of selectedSeries as a row of swipeable pages with a strip of numbered buttons
 * beneath, and starts the race for the page that is tapped. Start prepares the header and then
 * starts a coroutine that builds pages first and buttons second; a second coroutine scrolls to the
 * event raced last and fades the screen in. Pages and buttons are plain views that report taps
 * through callbacks: a button's number goes to ScrollToPage, a page goes to OnPageClicked. The
 * choice reaches the race through static fields of RaceController and GameGlobals. Page numbers
 * are 1-based, event indices 0-based.
 */
#include "Game/Menus/Screens/CareerEventScreen.h"

#include <string>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/Career.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Game/Menus/Widgets/IconMenus.h"
#include "Game/Race/RaceController.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Platform/Vantor/VantorCoroutine.h"
#include "Platform/Vantor/VantorDelegate.h"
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
// Every text setter of the page and the button goes through here, so a prefab that lacks one of
// the labels simply shows nothing for it.
void Show(const Ref<uikit::UILabel>& label, ManagedString* text)
{
    if (ke::Object::Exists(label.Get()))
        Ref<uikit::UILabel>(label)->SetText(text);
}

// Null means the label is missing. The getters below read what is displayed, not the event: the
// title, for one, comes back in the upper case that CreatePage gave it.
ManagedString* TextOf(const Ref<uikit::UILabel>& label)
{
    return ke::Object::Exists(label.Get()) ? Ref<uikit::UILabel>(label)->GetText() : nullptr;
}
} // namespace

// Shared by pages and buttons so that a result looks the same on both. A missing sprite is passed
// over.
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
    // Any other code, such as no medal, shows the bronze shape painted opaque black as a
    // silhouette. This is the one case that sets the colour; the three medals leave it as it is.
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

// Replaces the prefab's texture, so callers should have a loaded picture in hand before calling.
void EventPage::SetCarPicture(ke::Texture* texture)
{
    if (ke::Object::Exists(carPicture.Get()))
        Ref<uikit::UITexture>(carPicture)->SetMainTexture(texture);
}

// Needs the page's event to be set already, because the medal is worked out by comparing the
// result with that event.
void EventPage::SetBestResult(ManagedString* text)
{
    Show(bestResultLabel, text);
    SetMedal(CareerEvent::ComputeMedal(text, event.Get()));
    // Without a result the caption would stand alone, so it is blanked too. The medal has been set
    // by then, from the same empty or missing text.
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

// Returns null when there is no picture widget, and also when its texture is not a Texture2D.
ke::Texture2D* EventPage::GetCarPicture()
{
    if (!ke::Object::Exists(carPicture.Get()))
        return nullptr;
    return vantor::As<ke::Texture2D>(Ref<uikit::UITexture>(carPicture)->GetMainTexture());
}

// Hands over the page itself, so one callback can serve all pages and read series and event from
// the one tapped. Without a callback a tap does nothing.
void EventPage::OnClick()
{
    if (onClick.Get() != nullptr)
        EventPageCallback::InvokeOn(onClick.Get(), this);
}

// ---- EventButton

void EventButton::SetNumber(ManagedString* text)
{
    // The label takes the text whatever it holds; only the stored number depends on the parse. "7"
    // shows 7 and stores 7, while "x" shows x, logs an error and keeps the old number.
    Show(numberLabel, text);
    int32_t value = 0;
    if (text == nullptr || !vantor::TryParseInt32(text, value))
    {
        // Starts out empty, so a null text is reported as an empty pair of quotes.
        char shown[64] = "";
        if (text != nullptr)
            vantor::StringToUtf8(text, shown, sizeof shown);
        ke::Debug::LogError(vantor::StringNew(("EventButton: \"" + std::string(shown) +
                                               "\" is not a button number; kept " + std::to_string(number))
                                                  .c_str()));
        return;
    }
    number = value;
}

void EventButton::SetMedal(int32_t code)
{
    ShowMedal(medalSprite.Get(), code);
}

// Judges the result against the button's own event, which therefore has to be assigned first.
void EventButton::SetMedalForResult(ManagedString* result)
{
    SetMedal(CareerEvent::ComputeMedal(result, event.Get()));
}

ManagedString* EventButton::GetNumberText()
{
    return TextOf(numberLabel);
}

// Sends the stored number, not the label's text. CreateButton makes it index + 1, which is the
// 1-based page that ScrollToPage expects.
void EventButton::OnClick()
{
    if (onClick.Get() != nullptr)
        RowIndexCallback::InvokeOn(onClick.Get(), number);
}

namespace
{
// Entry points for the method tables: each one holds the object in a Ref during the call, ignores
// the Method argument and forwards to the member of the same name.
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

// ---- CareerEventScreen

Ref<CareerSeries> CareerEventScreen::selectedSeries;

namespace
{
vantor::ManagedCoroutine CareerEventScreen_BuildPagesAndButtons(CareerEventScreen* self, const Method*)
{
    // Holds the screen in a Ref inside the coroutine, so the reference lasts across the wait.
    Ref<CareerEventScreen> screen(self);
    // Waits out the frame so that the panel has been laid out before BuildPages reads its view
    // width.
    co_yield Ref<ke::WaitForEndOfFrame>(ke::WaitForEndOfFrame::New());
    // Pages come before buttons, because CreatePage stores pageWidth and BuildButtons divides it
    // into the button spacing.
    screen->BuildPages();
    screen->BuildButtons();
    // The scroll runs as a coroutine of its own, which waits one more frame end, so the new pages
    // and buttons are in place before the panel moves.
    screen->StartCoroutine(vantor::StringNew("ScrollToLastRace"));
}

vantor::ManagedCoroutine CareerEventScreen_ScrollToLastRace(CareerEventScreen* self, const Method*)
{
    Ref<CareerEventScreen> screen(self);
    co_yield Ref<ke::WaitForEndOfFrame>(ke::WaitForEndOfFrame::New());
    screen->ScrollToLastRaceNow();
}

// Returns null after logging a prefab that will not load; CreatePage and CreateButton then give up
// on that one item and the loops carry on.
ke::GameObject* InstantiateOrLog(const char* path)
{
    Ref<ke::GameObject> prefab(screenparts::LoadPrefab(path));
    if (!prefab)
    {
        ke::Debug::LogError(vantor::StringNew(texts::kEventPrefabMissingLog));
        return nullptr;
    }
    return screenparts::InstantiatePrefab(prefab.Get());
}

ManagedString* Concat(const std::string& text)
{
    return vantor::StringNew(text.c_str());
}
} // namespace

// Read from the panel on each call, so a changed view size is picked up. It is 0 without a panel,
// a case UpdatePageLabel has to allow for in its division.
float CareerEventScreen::ViewWidth()
{
    return panel ? panel->GetViewSize().x : 0.0f;
}

// A missing series or a series without an event list counts as 0, so the build loops do not run
// and the counter shows 0.
int32_t CareerEventScreen::EventCount()
{
    Ref<CareerSeries> series(selectedSeries);
    return series && series->events ? series->events->Count() : 0;
}

void CareerEventScreen::Start()
{
    // 1.
    navigator = SceneNavigator::New();
    header = MenuHeader::New();
    header->SetTitle(vantor::StringNew(texts::kCareerEventsIconKey),
                     screenparts::UpperCase(Localisation::Get(texts::kCareerEventsTitleKey)));
    Ref<SideMenuBar::NameArray> sprites(SideMenuBar::NameArray::New(1));
    (*sprites)[0] = vantor::StringNew(texts::kCareerEventsBackSprite);
    header->SetSideButtonSprites(sprites.Get());
    Ref<SideMenuBar::ActionList> actions(SideMenuBar::ActionList::New());
    // Looked up by name and argument count; "GoBack" with 1 has to agree with the method table
    // below.
    actions->Add(GameObjectCallback::New(this, vantor::FindMethod(klass, "GoBack", 1)));
    header->SetSideButtonActions(actions.Get());
    header->ShowSideMenu();
    // 2.-3.
    if (!selectedSeries)
        selectedSeries = CareerSeriesOne::New();
    // Started by name, so the string must match the name registered in the method table. The pages
    // do not exist yet when Start returns.
    StartCoroutine(vantor::StringNew("BuildPagesAndButtons"));
}

void CareerEventScreen::BuildPages()
{
    Ref<CareerSeries> series(selectedSeries);
    const int32_t count = EventCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ke::Transform> page(CreatePage(series.Get(), i));
        // An event whose page could not be made is left out, and the pages after it move up one
        // place.
        if (!page)
            continue;
        if (pageGrid)
            pageGrid->AddChild(page.Get());
        // Set after the page has been added, since being placed under a new parent can change an
        // object's local scale.
        page->set_localScale(ke::Vector3::One());
    }
    if (pageGrid)
    {
        // Cells are as wide as the view, so one page fills it and the page at index i lies i view
        // widths along. ScrollToPage and UpdatePageLabel both rely on that spacing.
        pageGrid->cellWidth = ViewWidth();
        pageGrid->Reposition();
    }
    if (series)
        screenparts::SetLabel(seriesTitleLabel.Get(), screenparts::UpperCase(series->title.Get()));
    // At first the counter gives just a prefix and the number of events; the first call of
    // UpdatePageLabel replaces it with the page and the count.
    screenparts::SetLabel(pageCounterLabel.Get(), Concat(texts::kEventCounterPrefix + std::to_string(count)));
    // Keeps the counter in step with swipes, which do not pass through ScrollToPage.
    if (pageCentre)
        pageCentre->onCenter = vantor::DelegateNew<uikit::UICenterScrollViewOnChild::OnCenterCallback>(
            this, vantor::FindMethod(klass, "OnPageCentred", 1));
}

ke::Transform* CareerEventScreen::CreatePage(CareerSeries* seriesArg, int32_t index)
{
    Ref<CareerSeries> series(seriesArg);
    // 1.
    Ref<ke::GameObject> made(InstantiateOrLog(texts::kEventPagePrefab));
    Ref<EventPage> page(made ? made->GetComponent<EventPage>() : nullptr);
    // A prefab without an EventPage component is of no use here, so the instance is destroyed
    // again and not left in the scene.
    if (!page)
    {
        if (made)
            ke::Object::Destroy(made.Get());
        return nullptr;
    }
    // Slightly narrower than the view, which leaves a gap between neighbouring pages. Kept in a
    // field because BuildButtons lines the button strip up with it.
    pageWidth = ViewWidth() - kPageInset;
    if (Ref<uikit::UIWidget> widget = made->GetComponent<uikit::UIWidget>())
        widget->SetWidth(static_cast<int32_t>(pageWidth));
    // 2.-4.
    Ref<CareerEvent> event(series->events->At(index));
    page->onClick = EventPageCallback::New(this, vantor::FindMethod(klass, "OnPageClicked", 1));
    page->SetGoldText(event->goldThreshold.Get());
    page->SetSilverText(event->silverThreshold.Get());
    page->SetBronzeText(event->bronzeThreshold.Get());
    page->SetTitleText(screenparts::UpperCase(event->title.Get()));
    page->SetDescriptionText(event->description.Get());
    page->index = index;
    // OnPageClicked reads series and event back from the page, so both must be set before the page
    // can be tapped.
    page->series = series;
    // Must come before SetBestResult below, which compares the stored result with this event to
    // find the medal.
    page->event = event;
    // The event also remembers its own place; ScrollToLastRaceNow uses it after a race to find the
    // page again.
    event->index = index;
    // 5.
    page->SetBestResult(PlayerProfile::GetCareerBestResult(event->seriesKey.Get(), index));
    // 6.-7.
    Ref<GarageCar> car(event->car);
    // An event without a fixed car keeps the name and picture the prefab came with.
    if (car)
    {
        page->SetCarNameText(Concat(screenparts::Utf8(car->brandText.Get()) + texts::kEventCarNameSeparator +
                                    screenparts::Utf8(car->modelName.Get())));
        Ref<ke::Object> picture(ke::Resources::Load(
            Concat(texts::kEventCarPicturePrefix + screenparts::Utf8(car->GetModelName()))));
        // A picture that is not found also leaves the prefab's texture in place.
        if (ke::Object::Exists(picture.Get()))
            page->SetCarPicture(vantor::As<ke::Texture2D>(picture.Get()));
    }
    return made->get_transform();
}

void CareerEventScreen::BuildButtons()
{
    Ref<CareerSeries> series(selectedSeries);
    const int32_t count = EventCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ke::Transform> button(CreateButton(series.Get(), i));
        if (!button)
            continue;
        if (buttonGrid)
            buttonGrid->AddChild(button.Get());
        button->set_localScale(ke::Vector3::One());
    }
    if (buttonGrid)
    {
        // Spreads a full row across exactly the page width. With 5 buttons of 80 on a page of 1000
        // the share is 200 and the cell 200 + 120 / 4 = 230; the last button starts at 4 * 230 =
        // 920 and ends at 1000. The division needs kButtonsPerRow above 1.
        const float share = pageWidth / float(kButtonsPerRow);
        buttonGrid->cellWidth = share + (share - GetButtonSize()) / float(kButtonsPerRow - 1);
        buttonGrid->Reposition();
    }
}

ke::Transform* CareerEventScreen::CreateButton(CareerSeries* seriesArg, int32_t index)
{
    Ref<CareerSeries> series(seriesArg);
    Ref<ke::GameObject> made(InstantiateOrLog(texts::kEventButtonPrefab));
    Ref<EventButton> button(made ? made->GetComponent<EventButton>() : nullptr);
    // As with the pages, an instance without the expected component is removed and the event goes
    // without a button.
    if (!button)
    {
        if (made)
            ke::Object::Destroy(made.Get());
        return nullptr;
    }
    // Height and width are equal, so the button is square. BuildButtons uses the same
    // GetButtonSize value, which keeps size and spacing in agreement.
    const int32_t size = static_cast<int32_t>(GetButtonSize());
    if (Ref<uikit::UIWidget> widget = made->GetComponent<uikit::UIWidget>())
    {
        widget->SetHeight(size);
        widget->SetWidth(size);
    }
    Ref<CareerEvent> event(series->events->At(index));
    button->onClick = RowIndexCallback::New(this, vantor::FindMethod(klass, "ScrollToPage", 1));
    // Assigned here so that SetMedalForResult can later judge a new result without being given the
    // event.
    button->event = event;
    // Sets both the visible label and the number sent on a tap: the event at index 0 becomes
    // button 1.
    button->SetNumber(Concat(std::to_string(index + 1)));
    // The same stored result and the same event as on the page, so button and page show the same
    // medal.
    button->SetMedal(CareerEvent::ComputeMedal(
        PlayerProfile::GetCareerBestResult(event->seriesKey.Get(), index), event.Get()));
    return made->get_transform();
}

// Size by the screen's aspect class: 60 for class 1, 70 for class 2 and 80 for any other value.
float CareerEventScreen::GetButtonSize()
{
    switch (GameGlobals::GetAspectClass())
    {
    case 1:
        return 60.0f;
    case 2:
        return 70.0f;
    default:
        return 80.0f;
    }
}

// Takes a 1-based page. The content moves left to bring later pages into view, hence the minus
// sign: with a view 1280 wide, page 3 gives -(3 - 1) * 1280 = -2560. The page is not checked
// against the event count.
void CareerEventScreen::ScrollToPage(int32_t page)
{
    if (pageSpring)
    {
        // The target is set before the spring is enabled, so it does not set off towards an old
        // one.
        pageSpring->target = ke::Vector3{-static_cast<float>(page - 1) * ViewWidth(), 0.0f, 0.0f};
        pageSpring->set_enabled(true);
    }
    // Called at once, as the label goes by the spring's target and not by where the panel is, so
    // it shows the destination while the panel is still moving.
    UpdatePageLabel();
}

// Reverses the sum in ScrollToPage: a target of -2560 in a view 1280 wide gives index 2, shown as
// page 3. Rounding absorbs a target that is slightly off a page; an exact half goes to the even
// index, so 0.5 gives 0 and 1.5 gives 2.
void CareerEventScreen::UpdatePageLabel()
{
    const float width = ViewWidth();
    const float target = pageSpring ? pageSpring->target.x : 0.0f;
    // A view without width (before layout) shows page 1 rather than dividing by zero.
    const int32_t page = width != 0.0f ? ke::Mathf::RoundHalfEvenToInt(-target / width) : 0;
    screenparts::SetLabel(
        pageCounterLabel.Get(),
        Concat(std::to_string(page + 1) + texts::kEventCounterSeparator + std::to_string(EventCount())));
}

void CareerEventScreen::ScrollToLastRaceNow()
{
    Ref<CareerSeries> last(RaceController::careerSeries);
    Ref<CareerSeries> shown(selectedSeries);
    // Series are compared by key, not by object, so a series object created anew still counts as
    // the one raced last. If another series was raced, or none, the view stays on the first page.
    if (last && shown && vantor::StringEquals(last->key.Get(), shown->key.Get()))
    {
        Ref<CareerEvent> event(RaceController::careerEvent);
        // The stored index is 0-based, so 1 is added for ScrollToPage. Without an event this comes
        // to page 1.
        ScrollToPage((event ? event->index : 0) + 1);
    }
    // The fade comes after the jump has been requested and runs whether or not there was one, so
    // the screen is revealed in either case.
    if (navigator)
        ScreenFader::GetInstance()->FadeIn(kFadeInSeconds);
}

void CareerEventScreen::OnPageClicked(EventPage* pageArg)
{
    Ref<EventPage> page(pageArg);
    // The race settings are static and have to be written before the scene change below, since the
    // page goes away with this scene.
    RaceController::careerSeries = page->series;
    RaceController::careerEvent = page->event;
    RaceController::raceSelection1 = 0;
    Ref<CareerEvent> event(page->event);
    // The track comes from the event; without an event the previous track stays selected.
    if (event)
        GameGlobals::CurrentTrack = event->track;
    if (navigator)
        navigator->GoToScene(SceneId::Race);
}

namespace
{
// Entry points for the screen's method table, built like the ones above. Some are the targets of
// the callbacks that Start, BuildPages, CreatePage and CreateButton set up.
void CareerEventScreen_ctor(CareerEventScreen* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<CareerEventScreen>(self).Get());
}
void CareerEventScreen_Start(CareerEventScreen* self, const Method*)
{
    Ref<CareerEventScreen>(self)->Start();
}
void CareerEventScreen_ScrollToPage(CareerEventScreen* self, int32_t page, const Method*)
{
    Ref<CareerEventScreen>(self)->ScrollToPage(page);
}
void CareerEventScreen_UpdatePageLabel(CareerEventScreen* self, const Method*)
{
    Ref<CareerEventScreen>(self)->UpdatePageLabel();
}
// The centring component's callback: the counter follows.
void CareerEventScreen_OnPageCentred(CareerEventScreen* self, ke::GameObject*, const Method*)
{
    // The centred object is ignored, because the page number is worked out from the spring's
    // target.
    Ref<CareerEventScreen>(self)->UpdatePageLabel();
}
void CareerEventScreen_OnPageClicked(CareerEventScreen* self, EventPage* page, const Method*)
{
    Ref<CareerEventScreen>(self)->OnPageClicked(page);
}
// The side button's action: back to the career series scene.
void CareerEventScreen_GoBack(CareerEventScreen* self, ke::GameObject*, const Method*)
{
    Ref<CareerEventScreen> screen(self);
    if (screen->navigator)
        screen->navigator->GoToScene(SceneId::Leaderboard);
}
} // namespace

// The tables tie each registered name to its function. Strings passed to StartCoroutine and
// FindMethod are matched against these names, so a method renamed here must be renamed there as
// well. selectedSeries is registered as a static field: it belongs to the class and outlives a
// single screen object.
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

VANTOR_CLASS_BEGIN(CareerEventScreen, "", "CareerEventScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(seriesTitleLabel, vantor::kFieldPublic)
VANTOR_FIELD(pageCounterLabel, vantor::kFieldPublic)
VANTOR_FIELD(panel, vantor::kFieldPublic)
VANTOR_FIELD(pageGrid, vantor::kFieldPublic)
VANTOR_FIELD(pageCentre, vantor::kFieldPublic)
VANTOR_FIELD(pageSpring, vantor::kFieldPublic)
VANTOR_FIELD(buttonGrid, vantor::kFieldPublic)
VANTOR_FIELD(navigator, vantor::kFieldPrivate)
VANTOR_FIELD(header, vantor::kFieldPrivate)
VANTOR_FIELD(pageWidth, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(selectedSeries, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &CareerEventScreen_ctor)
VANTOR_METHOD("Start", &CareerEventScreen_Start)
VANTOR_METHOD("BuildPagesAndButtons", &CareerEventScreen_BuildPagesAndButtons)
VANTOR_METHOD("ScrollToLastRace", &CareerEventScreen_ScrollToLastRace)
VANTOR_METHOD("ScrollToPage", &CareerEventScreen_ScrollToPage)
VANTOR_METHOD("UpdatePageLabel", &CareerEventScreen_UpdatePageLabel)
VANTOR_METHOD("OnPageCentred", &CareerEventScreen_OnPageCentred)
VANTOR_METHOD("OnPageClicked", &CareerEventScreen_OnPageClicked)
VANTOR_METHOD("GoBack", &CareerEventScreen_GoBack)
VANTOR_CLASS_END()
} // namespace game
