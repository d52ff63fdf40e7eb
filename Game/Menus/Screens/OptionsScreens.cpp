/*
 * Builds a scrolling list of option rows and wires the two screens that share its header style.
 * Each row is a selector that starts from a value in GameGlobals; on a change its static handler
 * writes the new index back at once, so the list has no pending state and no cancel. The list
 * itself never saves: its Done button only runs the onDone delegate, which OptionsScreen hooks up
 * in its Start, and OptionsScreen does the saving when it is left. The hub screen has no list and
 * just moves between scenes. The class tables at the end register the methods by name, and the
 * header's back button depends on those names.
 */
#include "Game/Menus/Screens/OptionsScreens.h"

#include <string>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/LanguageOption.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Game/Menus/Widgets/Buttons.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorCoroutine.h"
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
using screenparts::UpperLocalised;

// Entry i of the result is the text of keys[i]. The handlers receive that same position as their
// index, so the order of the key arrays fixes the meaning of the stored values. A count of zero
// gives an empty list.
TextList* UpperLocalisedList(const char* const* keys, int32_t count)
{
    Ref<TextList> list(TextList::New());
    for (int32_t i = 0; i < count; ++i)
        list->Add(UpperLocalised(keys[i]));
    return list.Get();
}

// Takes the count from the array type, so a key array can grow or shrink without a separate length
// to update.
template <size_t N> TextList* UpperLocalisedList(const char* const (&keys)[N])
{
    return UpperLocalisedList(keys, static_cast<int32_t>(N));
}

// Writes one line such as "Speed unit: 1". The handlers pass the stored value and not the index
// they were given, so after a rejected index the log shows the value still in force.
void LogSetting(const char* name, int32_t value)
{
    const std::string line = std::string(name) + ": " + std::to_string(value);
    ke::Debug::Log(vantor::StringNew(line.c_str()));
}

void SetUnitScale(ke::GameObject* object)
{
    Ref<ke::Transform>(Ref<ke::GameObject>(object)->get_transform())
        ->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
}

// The callbacks below have the shape of static managed methods: the first argument is the unused
// target, and they forward only the index. They need no list instance, since the settings are
// static globals.
void Options_OnFrameRateChanged(void*, int32_t index, const Method*)
{
    OptionsListScreen::OnFrameRateChanged(index);
}
void Options_OnQualityChanged(void*, int32_t index, const Method*)
{
    OptionsListScreen::OnQualityChanged(index);
}
void Options_OnCameraChanged(void*, int32_t index, const Method*)
{
    OptionsListScreen::OnCameraChanged(index);
}
void Options_OnSpeedUnitChanged(void*, int32_t index, const Method*)
{
    OptionsListScreen::OnSpeedUnitChanged(index);
}
void Options_OnCameraRollChanged(void*, int32_t index, const Method*)
{
    OptionsListScreen::OnCameraRollChanged(index);
}
void Options_OnExtraControlsChanged(void*, int32_t index, const Method*)
{
    OptionsListScreen::OnExtraControlsChanged(index);
}
void Options_OnLanguageChanged(void*, int32_t index, const Method*)
{
    OptionsListScreen::OnLanguageChanged(index);
}
// Binds a static callback with a null target; the function is a template argument, so each handler
// gets its own method entry.
template <void (*F)(void*, int32_t, const Method*)> IndexCallback* Handler()
{
    return IndexCallback::New(nullptr, vantor::MethodOf<F>());
}

void OptionsListScreen_OnDonePressed(OptionsListScreen* self, const Method*)
{
    Ref<OptionsListScreen>(self)->OnDonePressed();
}

// One end-of-frame wait, then the grid takes a collider fitted to its rows and a drag-scroll component.
vantor::ManagedCoroutine OptionsListScreen_GridColliderRoutine(OptionsListScreen* self, const Method*)
{
    // Holds the screen across the wait, because the routine resumes after Start has returned and
    // uses the grid only then.
    Ref<OptionsListScreen> screen(self);
    co_yield Ref<ke::WaitForEndOfFrame>(ke::WaitForEndOfFrame::New());
    Ref<ke::GameObject> gridObject(screen->grid->GetGameObject());
    // Has to come after the rows are in the grid, as the collider is sized from the widgets
    // present at this call; a row added later would need it fitted again.
    uikit::NGUITools::AddWidgetCollider(gridObject.Get());
    // The drag component gets its input through a collider on its own object, so both go on the
    // grid's object.
    gridObject->AddComponent<uikit::UIDragScrollView>();
}
} // namespace

// The rows and the button are added first because the later steps work on what already exists: the
// scroll reset, the depth pass and the collider fitting.
void OptionsListScreen::Start()
{
    AddFrameRateRow();
    AddQualityRow();
    AddCameraRow();
    AddSpeedUnitRow();
    AddCameraRollRow();
    AddExtraControlsRow();
    AddLanguageRow();
    AddDoneButton();
    scrollView->ResetPosition();
    Ref<vantor::ArrayOf<Ref<uikit::UIWidget>>> widgets(GetComponentsInSelfOrChildren<uikit::UIWidget>());
    for (int32_t i = 0; i < widgets->Count(); ++i)
    {
        Ref<uikit::UIWidget> widget(widgets->Elements()[i].Get());
        // Adds the same amount to every widget found, so their order among themselves stays as it
        // was; a widget at depth 2 ends at 2 + kDepthRaise.
        widget->SetDepth(widget->GetDepth() + kDepthRaise);
    }
    StartCoroutine(OptionsListScreen_GridColliderRoutine(this, nullptr).enumerator);
}

// Turns a title, its option texts and a start index into one selector row in the grid. The
// arguments are held first, since instantiating the prefab comes before their use.
void OptionsListScreen::AddRow(ManagedString* title, TextList* options, int32_t startIndex,
                               IndexCallback* handler)
{
    Ref<ManagedString> heldTitle(title);
    Ref<TextList> heldOptions(options);
    Ref<IndexCallback> heldHandler(handler);
    Ref<OptionSelector> selector(screenparts::InstantiateWith<OptionSelector>(
        texts::kOptionRowPrefabPath, texts::kOptionRowWithoutSelectorLog));
    // Without a selector only this row is left out; the remaining rows are still added and the
    // setting keeps its value.
    if (selector.Get() == nullptr)
        return;
    Ref<ke::GameObject> row(selector->GetGameObject());
    selector->width = kSelectorWidth;
    selector->SetTitle(heldTitle.Get());
    selector->SetTexts(heldOptions.Get());
    selector->SetIndex(startIndex);
    // Attached after SetIndex, so showing the stored value does not run this handler and write or
    // log the setting during the build.
    selector->onIndexChanged = heldHandler;
    grid->AddChild(Ref<ke::Transform>(row->get_transform()).Get());
    // Local scale is relative to the parent, so it is set once the row is under the grid.
    SetUnitScale(row.Get());
}

// Both options reuse the row title behind a prefix. Position 0 is the 30 prefix and position 1 the
// 60 prefix, matching the indices OnFrameRateChanged accepts.
void OptionsListScreen::AddFrameRateRow()
{
    Ref<ManagedString> title(UpperLocalised(texts::kOptionsFrameRateKey));
    Ref<TextList> options(TextList::New());
    for (const char* prefix : {texts::kOptionsFrameRatePrefix30, texts::kOptionsFrameRatePrefix60})
    {
        Ref<vantor::StringBuilder> text(vantor::StringBuilder::New());
        text->AppendUtf8(prefix)->Append(title.Get());
        options->Add(text->ToManagedString());
    }
    AddRow(title.Get(), options.Get(), GameGlobals::FrameRateOption, Handler<&Options_OnFrameRateChanged>());
}

void OptionsListScreen::AddQualityRow()
{
    AddRow(UpperLocalised(texts::kOptionsQualityKey), UpperLocalisedList(texts::kOptionsQualityKeys),
           GameGlobals::GraphicsLevel, Handler<&Options_OnQualityChanged>());
}

// The camera choice is stored in GameGlobals::DetailLevel, despite that field's name; the handler
// writes the same field.
void OptionsListScreen::AddCameraRow()
{
    AddRow(UpperLocalised(texts::kOptionsCameraKey), UpperLocalisedList(texts::kOptionsCameraKeys),
           GameGlobals::DetailLevel, Handler<&Options_OnCameraChanged>());
}

// The speed unit is kept in GameGlobals::GaugeStyle, as index 0 or 1.
void OptionsListScreen::AddSpeedUnitRow()
{
    AddRow(UpperLocalised(texts::kOptionsSpeedUnitKey), UpperLocalisedList(texts::kOptionsSpeedUnitKeys),
           GameGlobals::GaugeStyle, Handler<&Options_OnSpeedUnitChanged>());
}

void OptionsListScreen::AddCameraRollRow()
{
    // The stored flag is a bool, so it is mapped to a position: false selects 0 and true selects
    // 1. The handler maps it back with index == 1.
    AddRow(UpperLocalised(texts::kOptionsCameraRollKey), UpperLocalisedList(texts::kOffOnKeys),
           GameGlobals::CameraTiltOption ? 1 : 0, Handler<&Options_OnCameraRollChanged>());
}

// The selected position is stored in GameGlobals::DriveModeOption.
void OptionsListScreen::AddExtraControlsRow()
{
    AddRow(UpperLocalised(texts::kOptionsExtraControlsKey),
           UpperLocalisedList(texts::kOptionsExtraControlsKeys), GameGlobals::DriveModeOption,
           Handler<&Options_OnExtraControlsChanged>());
}

// The title is a fixed text that does not go through localisation. The stored language index is
// not used as a list position: FindPosition converts it here, and OnLanguageChanged converts back.
void OptionsListScreen::AddLanguageRow()
{
    AddRow(vantor::StringNew(texts::kOptionsLanguageTitle), LanguageOption::GetLabels(),
           LanguageOption::FindPosition(GameGlobals::LanguageIndex), Handler<&Options_OnLanguageChanged>());
}

void OptionsListScreen::AddDoneButton()
{
    Ref<PressReleaseButton> button(screenparts::InstantiateWith<PressReleaseButton>(
        texts::kMenuButtonPrefabPath, texts::kDoneButtonMissingLog));
    // With no button the list still works, but nothing in it can raise onDone.
    if (button.Get() == nullptr)
        return;
    button->SetLabel(UpperLocalised(texts::kDoneKey));
    button->onRelease =
        vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&OptionsListScreen_OnDonePressed>());
    // Parented to the list's own transform and not to the grid, so the button is not one of the
    // grid's rows.
    screenparts::PlaceUnder(Ref<ke::GameObject>(button->GetGameObject())->get_transform(), GetTransform(),
                            ke::Vector3{0.0f, kDoneButtonY, 0.0f});
}

// Does nothing while no delegate is set. The local reference keeps the delegate held during the
// call, even if the callback replaces onDone.
void OptionsListScreen::OnDonePressed()
{
    Ref<vantor::Action> held(onDone.Get());
    if (held.Get() != nullptr)
        vantor::DelegateInvoke<void>(held.Get());
}

// Unlike the other handlers, this one also applies the setting to the engine: index 1 stores 1 and
// asks for 60 frames per second, index 0 stores 0 and asks for 30. Any other index changes
// neither.
void OptionsListScreen::OnFrameRateChanged(int32_t index)
{
    if (index == 1)
    {
        GameGlobals::FrameRateOption = 1;
        ke::Application::set_targetFrameRate(60);
    }
    else if (index == 0)
    {
        GameGlobals::FrameRateOption = 0;
        ke::Application::set_targetFrameRate(30);
    }
    LogSetting("Target frame rate", ke::Application::get_targetFrameRate());
}

void OptionsListScreen::OnQualityChanged(int32_t index)
{
    // Only 0 to 2 are stored; an index of 3 leaves the old level. A further key in the quality row
    // therefore needs this range widened too.
    if (index >= 0 && index <= 2)
        GameGlobals::GraphicsLevel = index;
    LogSetting("Graphics quality", GameGlobals::GraphicsLevel);
}

void OptionsListScreen::OnCameraChanged(int32_t index)
{
    if (index >= 0 && index <= 2)
        GameGlobals::DetailLevel = index;
    LogSetting("Camera", GameGlobals::DetailLevel);
}

void OptionsListScreen::OnSpeedUnitChanged(int32_t index)
{
    if (index == 0 || index == 1)
        GameGlobals::GaugeStyle = index;
    LogSetting("Speed unit", GameGlobals::GaugeStyle);
}

void OptionsListScreen::OnCameraRollChanged(int32_t index)
{
    // Any index other than 1 turns the option off, so there is no rejected value here.
    GameGlobals::CameraTiltOption = index == 1;
    LogSetting("Camera roll", GameGlobals::CameraTiltOption ? 1 : 0);
}

void OptionsListScreen::OnExtraControlsChanged(int32_t index)
{
    if (index == 0 || index == 1)
        GameGlobals::DriveModeOption = index;
    LogSetting("Extra controls", GameGlobals::DriveModeOption);
}

// The index is a position in the list, so it is looked up in a freshly built list and that entry's
// languageIndex is stored. This relies on BuildList, GetLabels and FindPosition sharing one order.
// A position outside the list keeps the current language.
void OptionsListScreen::OnLanguageChanged(int32_t index)
{
    Ref<LanguageOption::List> all(LanguageOption::BuildList());
    if (index >= 0 && index < all->Count())
        GameGlobals::LanguageIndex = all->At(index)->languageIndex;
    LogSetting("Language", GameGlobals::LanguageIndex);
}

namespace
{
// The header of the two screens: the options icon and title, one back button running the screen's GoBack.
MenuHeader* MakeHeader(ke::ScriptBehaviour* screen, ManagedString* title)
{
    Ref<ManagedString> heldTitle(title);
    Ref<MenuHeader> header(MenuHeader::New());
    header->SetTitle(vantor::StringNew(texts::kOptionsHeaderIcon), heldTitle.Get());
    Ref<SideMenuBar::NameArray> sprites(SideMenuBar::NameArray::New(1));
    (*sprites)[0] = vantor::StringNew(texts::kOptionsBackSprite);
    header->SetSideButtonSprites(sprites.Get());
    Ref<SideMenuBar::ActionList> actions(SideMenuBar::ActionList::New());
    // GoBack is looked up by name, with one parameter, in the runtime class of the given screen,
    // which lets one helper serve both screens. Each screen's class table must therefore register
    // a "GoBack" taking exactly one argument.
    actions->Add(GameObjectCallback::New(
        screen, vantor::FindMethod(Ref<ke::ScriptBehaviour>(screen)->klass, "GoBack", 1)));
    header->SetSideButtonActions(actions.Get());
    header->ShowSideMenu();
    return header.Get();
}

void OptionsScreen_DoneAndLeave(OptionsScreen* self, const Method*)
{
    Ref<OptionsScreen>(self)->DoneAndLeave();
}
} // namespace

void OptionsScreen::Start()
{
    navigator = SceneNavigator::New();
    // Makes the way back through GoBack save the profile.
    navigator->SaveProfileOnLeave = true;
    header = MakeHeader(this, vantor::StringNew(texts::kOptionsHeaderTitle));
    // A list already assigned is kept; the scene is searched only when there is none or it has
    // been destroyed.
    if (!ke::Object::Exists(list.Get()))
        list = vantor::Cast<OptionsListScreen>(ke::Object::FindObjectOfType(ke::TypeOf<OptionsListScreen>()));
    // With no list found the screen still opens, and its header's back button remains the way out.
    if (ke::Object::Exists(list.Get()))
        list->onDone =
            vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&OptionsScreen_DoneAndLeave>());
}

// Done leads to the main menu whichever scene came before, whereas GoBack returns through the
// navigator. The save is explicit here and runs after the scene change has been requested.
void OptionsScreen::DoneAndLeave()
{
    navigator->GoToScene(SceneId::MainMenu);
    PlayerProfile::Save();
}

void OptionsScreen::GoBack()
{
    // The fading way back saves first because of the navigator's flag (the plain step back would not).
    navigator->GoBackWithFade();
}

// Sets no save flag on its navigator, unlike OptionsScreen, as this screen changes no settings
// itself.
void SettingsHubScreen::Start()
{
    navigator = SceneNavigator::New();
    header = MakeHeader(this, UpperLocalised(texts::kOptionsHeaderTitle));
}

void SettingsHubScreen::GoBack()
{
    navigator->GoBackWithFade();
}

// The target is given as a raw scene number, so renumbering SceneId would silently change where
// this leads; the same holds for OpenScene8.
void SettingsHubScreen::OpenScene6()
{
    navigator->GoToScene(SceneId(6));
}

void SettingsHubScreen::OpenScene8()
{
    navigator->GoToScene(SceneId(8));
}

namespace
{
void OptionsListScreen_ctor(OptionsListScreen* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<OptionsListScreen>(self).Get());
}
void OptionsListScreen_Start(OptionsListScreen* self, const Method*)
{
    Ref<OptionsListScreen>(self)->Start();
}
} // namespace

// The registered names are strings separate from the C++ names, so a rename in the code has to be
// repeated here. The static entries are the selector callbacks, which take no instance.
VANTOR_CLASS_BEGIN(OptionsListScreen, "", "OptionsListScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onDone, vantor::kFieldPublic)
VANTOR_FIELD(grid, vantor::kFieldPublic)
VANTOR_FIELD(scrollView, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &OptionsListScreen_ctor)
VANTOR_METHOD("Start", &OptionsListScreen_Start)
VANTOR_METHOD("OnDonePressed", &OptionsListScreen_OnDonePressed)
VANTOR_METHOD("GridColliderRoutine", &OptionsListScreen_GridColliderRoutine)
VANTOR_STATIC_METHOD("OnFrameRateChanged", &Options_OnFrameRateChanged)
VANTOR_STATIC_METHOD("OnQualityChanged", &Options_OnQualityChanged)
VANTOR_STATIC_METHOD("OnCameraChanged", &Options_OnCameraChanged)
VANTOR_STATIC_METHOD("OnSpeedUnitChanged", &Options_OnSpeedUnitChanged)
VANTOR_STATIC_METHOD("OnCameraRollChanged", &Options_OnCameraRollChanged)
VANTOR_STATIC_METHOD("OnExtraControlsChanged", &Options_OnExtraControlsChanged)
VANTOR_STATIC_METHOD("OnLanguageChanged", &Options_OnLanguageChanged)
VANTOR_CLASS_END()

namespace
{
void OptionsScreen_ctor(OptionsScreen* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<OptionsScreen>(self).Get());
}
void OptionsScreen_Start(OptionsScreen* self, const Method*)
{
    Ref<OptionsScreen>(self)->Start();
}
// The GameObject argument is ignored, but it must stay: it is the single parameter that
// MakeHeader's lookup of "GoBack" asks for.
void OptionsScreen_GoBack(OptionsScreen* self, ke::GameObject*, const Method*)
{
    Ref<OptionsScreen>(self)->GoBack();
}
void SettingsHubScreen_ctor(SettingsHubScreen* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<SettingsHubScreen>(self).Get());
}
void SettingsHubScreen_Start(SettingsHubScreen* self, const Method*)
{
    Ref<SettingsHubScreen>(self)->Start();
}
// Keeps the unused argument for the same lookup as the thunk of OptionsScreen.
void SettingsHubScreen_GoBack(SettingsHubScreen* self, ke::GameObject*, const Method*)
{
    Ref<SettingsHubScreen>(self)->GoBack();
}
void SettingsHubScreen_OpenScene6(SettingsHubScreen* self, const Method*)
{
    Ref<SettingsHubScreen>(self)->OpenScene6();
}
void SettingsHubScreen_OpenScene8(SettingsHubScreen* self, const Method*)
{
    Ref<SettingsHubScreen>(self)->OpenScene8();
}
} // namespace

VANTOR_CLASS_BEGIN(OptionsScreen, "", "OptionsScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(navigator, vantor::kFieldPublic)
VANTOR_FIELD(header, vantor::kFieldPublic)
VANTOR_FIELD(list, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &OptionsScreen_ctor)
VANTOR_METHOD("Start", &OptionsScreen_Start)
VANTOR_METHOD("DoneAndLeave", &OptionsScreen_DoneAndLeave)
VANTOR_METHOD("GoBack", &OptionsScreen_GoBack)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SettingsHubScreen, "", "SettingsHubScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(navigator, vantor::kFieldPublic)
VANTOR_FIELD(header, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &SettingsHubScreen_ctor)
VANTOR_METHOD("Start", &SettingsHubScreen_Start)
VANTOR_METHOD("GoBack", &SettingsHubScreen_GoBack)
VANTOR_METHOD("OpenScene6", &SettingsHubScreen_OpenScene6)
VANTOR_METHOD("OpenScene8", &SettingsHubScreen_OpenScene8)
VANTOR_CLASS_END()
} // namespace game
