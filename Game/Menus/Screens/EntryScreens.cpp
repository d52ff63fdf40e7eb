/*
 * Runs three entry scenes, each a behaviour whose Start makes the SceneNavigator that later
 * callbacks use to leave the scene. The splash is driven by time and touch: Update and a delayed
 * call both end in Continue. The language and pre-race screens build widgets from prefabs and give
 * them delegates that lead back to the screen's methods. The language choice is passed on through
 * GameGlobals::LanguageIndex. The class tables at the end hold the names by which methods are
 * looked up at run time.
 */
#include "Game/Menus/Screens/EntryScreens.h"

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/LanguageOption.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Race/PreRacePanel.h"
#include "Game/Menus/Screens/EntryTextAssets.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/App/Json/JsonNode.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/VideoShare/VideoShareEvents.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
// Scene 2, the account scene, which follows the language choice.
constexpr SceneId kAccountScene = static_cast<SceneId>(2);

void Language_OnLanguageChanged(LanguageScreen* self, int32_t position, const Method*)
{
    Ref<LanguageScreen>(self)->OnLanguageChanged(position);
}
void Language_Continue(LanguageScreen* self, const Method*)
{
    Ref<LanguageScreen>(self)->Continue();
}
void PreRace_GoOn(PreRacePanelScreen* self, const Method*)
{
    Ref<PreRacePanelScreen>(self)->GoOn();
}

// The video kit calls plain functions.
void Splash_VideoServiceEvent(bool available)
{
    SplashScreen::OnVideoServiceEvent(available);
}

// Overrides whatever local scale the prefab instance came with. The part must not be null; both
// callers test their instance first.
void SetUnitScale(ke::Component* part)
{
    Ref<ke::Transform> transform(Ref<ke::Component>(part)->GetTransform());
    transform->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
}
} // namespace

// The navigator is made before the first early return, so a touch seen by Update can still leave
// the scene when the version asset is missing.
void SplashScreen::Start()
{
    Ref<SplashScreen> self(this);
    // The handler is a plain function that knows no screen object, so it has to be removed
    // explicitly with the same function pointer; Unsubscribe does that.
    videoshare::AddAvailabilityHandler(&Splash_VideoServiceEvent);
    ke::Debug::Log(vantor::StringNew(texts::kSplashStartLog));
    navigator = SceneNavigator::New();
    Ref<ManagedString> text(entryassets::LoadText(texts::kSplashVersionAsset));
    if (text.Get() == nullptr)
        return;
    // An asset the reader refuses shows no version; the start goes on.
    Ref<JsonObject> document(entryassets::ParseObject(text.Get()));
    Ref<ManagedString> version(
        document.Get() != nullptr
            ? JsonNode::ToStringValue(Ref<JsonNode>(document->Get(texts::kSplashVersionMember)).Get())
            : nullptr);
    // The label is optional and a null version becomes empty text; neither case holds up the
    // profile load below.
    if (ke::Object::Exists(versionLabel.Get()))
        versionLabel->SetText(version.Get() != nullptr ? version.Get() : vantor::StringEmpty());
    PlayerProfile::Load();
    // Set after the load, so this start does not open saving before the stored profile has been
    // read.
    GameGlobals::SavingEnabled = true;
    // The method is found by its name at run time, so the text must match a name registered in the
    // class table below.
    Invoke(vantor::StringNew(texts::kSplashContinueMethod), kContinueDelay);
}

void SplashScreen::Update()
{
    Ref<SplashScreen> self(this);
    // Set by the first accepted touch, so later frames cannot start the navigation again from
    // here.
    if (continued)
        return;
    // Frame times are summed. At 0.25 s a frame the sums 0.25, 0.5, 0.75 and 1.0 all return below,
    // and the fifth frame is the first to look at the input.
    elapsed += ke::Time::get_deltaTime();
    if (elapsed <= kArmTime)
        return;
    // A finger that already rests on the screen counts as soon as the time is up, while the mouse
    // button has to go down in this very frame.
    if (ke::Input::get_touchCount() > 0 || ke::Input::GetMouseButtonDown(0))
    {
        continued = true;
        // The cancelled name is not the scheduled one: the delayed Continue still comes, and finds the
        // navigator on its way to scene 1 already.
        CancelInvoke(vantor::StringNew(texts::kSplashCancelledMethod));
        Continue();
    }
}

void SplashScreen::Continue()
{
    Ref<SceneNavigator>(navigator)->GoToScene(static_cast<SceneId>(1));
}

// Registered under its own name and as OnDestroy, so the engine's destruction of the object
// removes the handler that Start added.
void SplashScreen::Unsubscribe()
{
    videoshare::RemoveAvailabilityHandler(&Splash_VideoServiceEvent);
}

// Static because the video kit passes only the flag and no object. The logged line is the flag as
// a word between two copies of the same mark.
void SplashScreen::OnVideoServiceEvent(bool available)
{
    Ref<vantor::StringBuilder> line(vantor::StringBuilder::New());
    line->AppendUtf8(texts::kSplashVideoEventMark)
        ->AppendUtf8(available ? "True" : "False")
        ->AppendUtf8(texts::kSplashVideoEventMark);
    ke::Debug::Log(line->ToManagedString());
}

// The selector comes first because it applies the language in which the button's caption is then
// looked up. For a returning player the button is still built after the scene change has been
// requested; it leads to the same account scene.
void LanguageScreen::Start()
{
    BuildSelector();
    BuildContinueButton();
}

void LanguageScreen::BuildSelector()
{
    Ref<LanguageScreen> self(this);
    navigator = SceneNavigator::New();
    if (GameGlobals::ProfileExists)
    {
        navigator->GoToScene(kAccountScene);
        return;
    }
    Ref<OptionSelector> selector(screenparts::InstantiateWith<OptionSelector>(texts::kLanguageSelectorPrefab,
                                                                              texts::kLanguageSelectorMissingLog));
    if (selector.Get() == nullptr)
        return;
    selector->width = kSelectorWidth;
    selector->SetTitle(vantor::StringNew(texts::kLanguageSelectorTitle));
    selector->SetTexts(LanguageOption::GetLabels());
    // The selector shows positions, not language numbers: the current language's position, or the first
    // one for a language the selector does not offer.
    const int32_t found = LanguageOption::FindPosition(GameGlobals::LanguageIndex);
    const int32_t position = found < 0 ? 0 : found;
    selector->SetIndex(position);
    // Connected after SetIndex, so the opening position cannot arrive through the callback; the
    // direct call at the end of this method applies it.
    selector->onIndexChanged = IndexCallback::New(this, vantor::MethodOf<&Language_OnLanguageChanged>());
    SetUnitScale(selector.Get());
    // The continue button does not exist yet, so this call only stores the language and stops at
    // the button test. With the fallback position it replaces a language that is not offered by
    // the first one that is.
    OnLanguageChanged(position);
}

void LanguageScreen::BuildContinueButton()
{
    Ref<LanguageScreen> self(this);
    continueButton = screenparts::InstantiateWith<PressReleaseButton>(texts::kLanguageContinuePrefab,
                                                                       texts::kLanguageContinueMissingLog);
    // Without the prefab the screen has no continue button, and OnLanguageChanged then only stores
    // the language.
    if (continueButton.Get() == nullptr)
        return;
    continueButton->SetLabel(screenparts::UpperLocalised(texts::kLanguageContinueKey));
    continueButton->onRelease = vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&Language_Continue>());
    SetUnitScale(continueButton.Get());
    Ref<ke::Transform>(continueButton->GetTransform())->set_localPosition(ke::Vector3{0.0f, kContinueButtonY, 0.0f});
}

void LanguageScreen::OnLanguageChanged(int32_t position)
{
    Ref<LanguageScreen> self(this);
    Ref<LanguageOption::List> options(LanguageOption::BuildList());
    // The position comes from the selector while the list is built anew on each call, so it is
    // checked against this list before it is used as an index.
    if (position < 0 || position >= options->Count())
        return;
    // Position and language number are different things: if the option at position 1 has
    // languageIndex 4, then 4 is stored.
    GameGlobals::LanguageIndex = options->At(position)->languageIndex;
    if (!ke::Object::Exists(continueButton.Get()))
        return;
    // Looked up after the new language has been stored; in the other order the caption would still
    // be in the previous language.
    continueButton->SetLabel(screenparts::UpperLocalised(texts::kLanguageContinueKey));
    Ref<LocalisedLabel> localised(continueButton->GetComponentInSelfOrChildren<LocalisedLabel>());
    if (ke::Object::Exists(localised.Get()))
        localised->Refresh();
}

void LanguageScreen::Continue()
{
    Ref<SceneNavigator>(navigator)->GoToScene(kAccountScene);
}

// The header with its back button is complete before the panel is loaded, so the player can still
// go back when the panel's prefab is missing.
void PreRacePanelScreen::Start()
{
    Ref<PreRacePanelScreen> self(this);
    navigator = SceneNavigator::New();
    header = MenuHeader::New();
    header->SetTitle(vantor::StringNew(texts::kPreRaceHeaderIcon), vantor::StringNew(texts::kPreRaceHeaderTitle));
    // Sprites and actions belong together by position: entry 0 of this array and entry 0 of the
    // action list describe the same button.
    Ref<SideMenuBar::NameArray> sprites(SideMenuBar::NameArray::New(1));
    (*sprites)[0] = vantor::StringNew(texts::kPreRaceBackSprite);
    header->SetSideButtonSprites(sprites.Get());
    Ref<SideMenuBar::ActionList> actions(SideMenuBar::ActionList::New());
    // The lookup goes by name and argument count. The registered function takes one argument, the
    // clicked object, although the C++ method behind it takes none.
    actions->Add(GameObjectCallback::New(this, vantor::FindMethod(klass, "GoBack", 1)));
    header->SetSideButtonActions(actions.Get());
    header->ShowSideMenu();
    Ref<PreRacePanel> panel(
        screenparts::InstantiateWith<PreRacePanel>(texts::kPreRacePanelPrefab, texts::kPreRacePanelMissingLog));
    if (panel.Get() == nullptr)
        return;
    Ref<ke::Transform> root(panel->GetTransform());
    // Sets the world position, so an offset of a parent does not shift the panel.
    root->set_position(ke::Vector3{0.0f, 0.0f, 0.0f});
    root->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
    panel->SetOnDone(vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&PreRace_GoOn>()));
}

void PreRacePanelScreen::GoBack()
{
    Ref<SceneNavigator>(navigator)->GoBackWithFade();
}

void PreRacePanelScreen::GoOn()
{
    Ref<SceneNavigator>(navigator)->GoToScene(SceneId::Race);
}

namespace
{
// Sets none of the screen's own fields: elapsed and continued rely on a new object starting out
// zeroed.
void Splash_ctor(SplashScreen* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<SplashScreen>(self).Get());
}
void Splash_Start(SplashScreen* self, const Method*)
{
    Ref<SplashScreen>(self)->Start();
}
void Splash_Update(SplashScreen* self, const Method*)
{
    Ref<SplashScreen>(self)->Update();
}
void Splash_Continue(SplashScreen* self, const Method*)
{
    Ref<SplashScreen>(self)->Continue();
}
void Splash_Unsubscribe(SplashScreen* self, const Method*)
{
    Ref<SplashScreen>(self)->Unsubscribe();
}
void Splash_OnVideoServiceEvent(void*, bool available, const Method*)
{
    SplashScreen::OnVideoServiceEvent(available);
}
void Language_ctor(LanguageScreen* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<LanguageScreen>(self).Get());
}
void Language_Start(LanguageScreen* self, const Method*)
{
    Ref<LanguageScreen>(self)->Start();
}
void Language_BuildSelector(LanguageScreen* self, const Method*)
{
    Ref<LanguageScreen>(self)->BuildSelector();
}
void Language_BuildContinueButton(LanguageScreen* self, const Method*)
{
    Ref<LanguageScreen>(self)->BuildContinueButton();
}
void PreRace_ctor(PreRacePanelScreen* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<PreRacePanelScreen>(self).Get());
}
void PreRace_Start(PreRacePanelScreen* self, const Method*)
{
    Ref<PreRacePanelScreen>(self)->Start();
}
void PreRace_GoBack(PreRacePanelScreen* self, ke::GameObject*, const Method*)
{
    Ref<PreRacePanelScreen>(self)->GoBack();
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;

// Delayed calls, FindMethod and the engine's own events find methods by the texts given here, so a
// renamed entry needs its lookups changed too. The fields follow the stored order given in the
// header.
VANTOR_CLASS_BEGIN(SplashScreen, "", "SplashScreen", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(versionLabel, kFieldPublic)
VANTOR_FIELD(navigator, kFieldPublic)
VANTOR_FIELD(elapsed, kFieldPublic)
VANTOR_FIELD(continued, kFieldPublic)
VANTOR_METHOD(".ctor", &Splash_ctor)
VANTOR_METHOD("Start", &Splash_Start)
VANTOR_METHOD("Update", &Splash_Update)
VANTOR_METHOD("Continue", &Splash_Continue)
VANTOR_METHOD("Unsubscribe", &Splash_Unsubscribe)
VANTOR_METHOD("OnDestroy", &Splash_Unsubscribe)
VANTOR_STATIC_METHOD("OnVideoServiceEvent", &Splash_OnVideoServiceEvent)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(LanguageScreen, "", "LanguageScreen", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(continueButton, kFieldPublic)
VANTOR_FIELD(navigator, kFieldPublic)
VANTOR_METHOD(".ctor", &Language_ctor)
VANTOR_METHOD("Start", &Language_Start)
VANTOR_METHOD("BuildSelector", &Language_BuildSelector)
VANTOR_METHOD("BuildContinueButton", &Language_BuildContinueButton)
VANTOR_METHOD("OnLanguageChanged", &Language_OnLanguageChanged)
VANTOR_METHOD("Continue", &Language_Continue)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PreRacePanelScreen, "", "PreRacePanelScreen", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(navigator, kFieldPublic)
VANTOR_FIELD(header, kFieldPublic)
VANTOR_METHOD(".ctor", &PreRace_ctor)
VANTOR_METHOD("Start", &PreRace_Start)
VANTOR_METHOD("GoBack", &PreRace_GoBack)
VANTOR_METHOD("GoOn", &PreRace_GoOn)
VANTOR_CLASS_END()
} // namespace game
