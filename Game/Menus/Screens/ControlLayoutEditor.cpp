/*
 * Carries control rectangles between the ControlLayout store and the widgets on screen:
 * ApplyLayout copies stored rectangles onto the widgets, and Save reads the widgets and stores
 * what it finds. On Start the editor shows the scheme's widgets, places them, raises their depths
 * and fills the two sliders, whose callbacks write straight to GameGlobals. Save and
 * ResetToDefaults read the scheme from GameGlobals at the time they run, not the one Start saw.
 * Save ends by invoking onSaved, which the screen behaviour sets to its SaveAndLeave, so the
 * rectangles are in the store before the profile is written.
 */
#include "Game/Menus/Screens/ControlLayoutEditor.h"

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/ControlLayout.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
// Switches the widget's whole game object, so its children go with it. An empty or destroyed
// reference is skipped, which lets a scene leave a control out.
void SetShown(uikit::UIWidget* widgetArg, bool shown)
{
    Ref<uikit::UIWidget> widget(widgetArg);
    if (ke::Object::Exists(widget.Get()))
        Ref<ke::GameObject>(widget->GetGameObject())->SetActive(shown);
}

void SetShown(StatBar* barArg, bool shown)
{
    Ref<StatBar> bar(barArg);
    if (ke::Object::Exists(bar.Get()))
        Ref<ke::GameObject>(bar->GetGameObject())->SetActive(shown);
}

// Local position (x, y, 0); the size truncated toward zero.
void Place(uikit::UIWidget* widgetArg, ke::Vector4 rect)
{
    Ref<uikit::UIWidget> widget(widgetArg);
    if (!ke::Object::Exists(widget.Get()))
        return;
    Ref<ke::Transform>(widget->GetTransform())->set_localPosition(ke::Vector3{rect.x, rect.y, 0.0f});
    // A stored width of 120.9 becomes 120, and a later Read returns 120, so the fraction is lost
    // once a layout is applied and saved.
    widget->SetWidth(static_cast<int32_t>(rect.z));
    widget->SetHeight(static_cast<int32_t>(rect.w));
}

// (local x, local y, width, height); zeros without a widget.
ke::Vector4 Read(uikit::UIWidget* widgetArg)
{
    Ref<uikit::UIWidget> widget(widgetArg);
    if (!ke::Object::Exists(widget.Get()))
        return ke::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    // Read in local space because Place writes in local space; a world position would shift the
    // control on the next ApplyLayout whenever its parent is not at the origin.
    const ke::Vector3 at = Ref<ke::Transform>(widget->GetTransform())->get_localPosition();
    return ke::Vector4{at.x, at.y, float(widget->GetWidth()), float(widget->GetHeight())};
}

using Setter = void (*)(float, float, float, float);
// Unpacks the rectangle in the order the setters take it: x, y, then width from z and height from
// w. It keeps the scheme tables in Save to one line per control.
void Store(Setter setter, ke::Vector4 rect)
{
    setter(rect.x, rect.y, rect.z, rect.w);
}

// The unused first parameter stands for the delegate's target: SetupSlider binds the slider
// callbacks to null, because the handlers are static and touch only global state.
void Editor_OnTiltSliderChanged(void*, float value, const Method*)
{
    ControlLayoutEditor::OnTiltSliderChanged(value);
}
void Editor_OnSetCSliderChanged(void*, float value, const Method*)
{
    ControlLayoutEditor::OnSetCSliderChanged(value);
}
void Editor_ResetToDefaults(ControlLayoutEditor* self, const Method*)
{
    Ref<ControlLayoutEditor>(self)->ResetToDefaults();
}

// Configures a bar fully even when it is hidden, so visibility is the sole difference between
// schemes. Both callers pass the default setting as the reference and the current setting as the
// value.
void SetupSlider(StatBar* barArg, bool shown, const char* title, float min, float max, float reference,
                 float value, const Method* callback)
{
    Ref<StatBar> bar(barArg);
    SetShown(bar.Get(), shown);
    if (!ke::Object::Exists(bar.Get()))
        return;
    bar->SetTitle(vantor::StringNew(title));
    bar->SetMinLabel(Localisation::Get(texts::kLayoutSliderMinKey));
    bar->SetMaxLabel(Localisation::Get(texts::kLayoutSliderMaxKey));
    bar->SetMin(min);
    bar->SetMax(max);
    bar->SetReferenceValue(reference);
    bar->SetFillMode(0);
    bar->SetValue(value);
    // Attached after SetValue, so on a fresh bar the starting value cannot come back through this
    // callback as if the player had moved the slider.
    bar->onValueChanged = FloatCallback::New(nullptr, callback);
}
} // namespace

void ControlLayoutEditor::Start()
{
    // Read once for visibility, placement and the hint; the slider set-up below reads the global
    // again for itself.
    const int32_t scheme = GameGlobals::ControlScheme;
    ShowControlsForScheme(scheme);
    ApplyLayout(scheme);
    Ref<vantor::ArrayOf<Ref<uikit::UIWidget>>> widgets(GetComponentsInSelfOrChildren<uikit::UIWidget>(false));
    for (int32_t i = 0; i < widgets->Count(); ++i)
    {
        Ref<uikit::UIWidget> widget((*widgets)[i]);
        // Adding the same amount to each widget keeps their order among themselves: depths 3 and 7
        // become 93 and 97. The raise adds to the present depth, so running it twice would lift
        // them by 180.
        widget->SetDepth(widget->GetDepth() + static_cast<int32_t>(kDepthRaise));
    }
    // The hint is skipped for scheme 3, which has no controls 1-3 to arrange, and whenever
    // RacePhase is not 0.
    if (GameGlobals::RacePhase == 0 && scheme != 3)
        PopupMessages::ShowLayoutEditorHint();
    SetupTiltSlider();
    SetupSetCSlider();
}

void ControlLayoutEditor::ShowControlsForScheme(int32_t scheme)
{
    // Shown before the switch for every scheme; case 3 hides it again. Controls 4 and 5 follow the
    // option alone, so scheme 3 can still show them.
    SetShown(control3.Get(), true);
    const bool extra = GameGlobals::DriveModeOption == 1;
    SetShown(control4.Get(), extra);
    SetShown(control5.Get(), extra);
    switch (scheme)
    {
    case 0:
    case 1:
    case 2:
        SetShown(control1.Get(), true);
        SetShown(control2.Get(), true);
        // These three are switched both on and off, so a call after a change of scheme leaves
        // nothing behind from the old one. Scheme 1 shows B0 and hides C6 and C7, scheme 2 does
        // the reverse, and scheme 0 hides all three.
        SetShown(setBControl0.Get(), scheme == 1);
        SetShown(setCControl7.Get(), scheme == 2);
        SetShown(setCControl6.Get(), scheme == 2);
        break;
    case 3:
        SetShown(control1.Get(), false);
        SetShown(control2.Get(), false);
        SetShown(setBControl0.Get(), false);
        SetShown(setCControl7.Get(), false);
        SetShown(setCControl6.Get(), false);
        SetShown(control3.Get(), false);
        break;
    default:
        break;
    }
}

void ControlLayoutEditor::PlaceControl4(float x, float y, float width, float height)
{
    Place(control4.Get(), ke::Vector4{x, y, width, height});
}

void ControlLayoutEditor::PlaceControl5(float x, float y, float width, float height)
{
    Place(control5.Get(), ke::Vector4{x, y, width, height});
}

// Moves widgets without changing which are shown. Controls 4 and 5 are placed even while their
// option hides them, so a Save in that state reads back their stored places and not the ones the
// scene was built with.
void ControlLayoutEditor::ApplyLayout(int32_t scheme)
{
    ke::Vector4 four;
    ke::Vector4 five;
    switch (scheme)
    {
    case 2:
        Place(setCControl6.Get(), ControlLayout::GetSetCControl6());
        Place(setCControl7.Get(), ControlLayout::GetSetCControl7());
        Place(control1.Get(), ControlLayout::GetSetCControl1());
        Place(control2.Get(), ControlLayout::GetSetCControl2());
        Place(control3.Get(), ControlLayout::GetSetCControl3());
        four = ControlLayout::GetSetCControl4();
        five = ControlLayout::GetSetCControl5();
        break;
    case 1:
        Place(setBControl0.Get(), ControlLayout::GetSetBControl0());
        Place(control1.Get(), ControlLayout::GetSetBControl1());
        Place(control2.Get(), ControlLayout::GetSetBControl2());
        Place(control3.Get(), ControlLayout::GetSetBControl3());
        four = ControlLayout::GetSetBControl4();
        five = ControlLayout::GetSetBControl5();
        break;
    case 0:
        Place(control1.Get(), ControlLayout::GetSetAControl1());
        Place(control2.Get(), ControlLayout::GetSetAControl2());
        Place(control3.Get(), ControlLayout::GetSetAControl3());
        four = ControlLayout::GetSetAControl4();
        five = ControlLayout::GetSetAControl5();
        break;
    default:
        // Scheme 3 and unknown numbers have no stored set. Returning here also keeps four and five
        // from being used before a case has filled them.
        return;
    }
    PlaceControl4(four.x, four.y, four.z, four.w);
    PlaceControl5(five.x, five.y, five.z, five.w);
}

// The slider works in the same unit as TouchSteerRange, as the value passes through unscaled: the
// bar runs from 20 to 60 and the global receives what it shows.
void ControlLayoutEditor::SetupTiltSlider()
{
    SetupSlider(tiltSlider.Get(), GameGlobals::ControlScheme == 0, texts::kLayoutTiltSliderTitle, kTiltMin,
                kTiltMax, GameGlobals::TouchSteerRangeDefault, GameGlobals::TouchSteerRange,
                vantor::MethodOf<&Editor_OnTiltSliderChanged>());
}

void ControlLayoutEditor::SetupSetCSlider()
{
    SetupSlider(setCSlider.Get(), GameGlobals::ControlScheme == 2, texts::kLayoutSetCSliderTitle, kSetCMin,
                kSetCMax, GameGlobals::SteerResponseDefault, GameGlobals::SteerResponse,
                vantor::MethodOf<&Editor_OnSetCSliderChanged>());
}

void ControlLayoutEditor::OnTiltSliderChanged(float value)
{
    GameGlobals::TouchSteerRange = value;
    // The new range is stored first, so the rebuild runs with it in place. Without a live
    // SteeringResponse only the global changes.
    Ref<SteeringResponse> response(SteeringResponse::Instance);
    if (ke::Object::Exists(response.Get()))
        response->BuildCurves();
}

// Unlike the tilt handler, this one has no curves to rebuild; storing the value is all it does.
void ControlLayoutEditor::OnSetCSliderChanged(float value)
{
    GameGlobals::SteerResponse = value;
}

void ControlLayoutEditor::Save()
{
    // All eight widgets are read whatever the scheme, and the switch then stores just the current
    // scheme's set. A missing widget reads as zeros, and those zeros are stored if its slot
    // belongs to that set.
    const ke::Vector4 c1 = Read(control1.Get());
    const ke::Vector4 c2 = Read(control2.Get());
    const ke::Vector4 c3 = Read(control3.Get());
    const ke::Vector4 c6 = Read(setCControl6.Get());
    const ke::Vector4 c7 = Read(setCControl7.Get());
    const ke::Vector4 b0 = Read(setBControl0.Get());
    const ke::Vector4 c4 = Read(control4.Get());
    const ke::Vector4 c5 = Read(control5.Get());
    switch (GameGlobals::ControlScheme)
    {
    case 0:
        Store(&ControlLayout::SetSetAControl1, c1);
        Store(&ControlLayout::SetSetAControl2, c2);
        Store(&ControlLayout::SetSetAControl3, c3);
        Store(&ControlLayout::SetSetAControl4, c4);
        Store(&ControlLayout::SetSetAControl5, c5);
        break;
    case 1:
        Store(&ControlLayout::SetSetBControl0, b0);
        Store(&ControlLayout::SetSetBControl1, c1);
        Store(&ControlLayout::SetSetBControl2, c2);
        Store(&ControlLayout::SetSetBControl3, c3);
        Store(&ControlLayout::SetSetBControl4, c4);
        Store(&ControlLayout::SetSetBControl5, c5);
        break;
    case 2:
        Store(&ControlLayout::SetSetCControl6, c6);
        Store(&ControlLayout::SetSetCControl7, c7);
        Store(&ControlLayout::SetSetCControl1, c1);
        Store(&ControlLayout::SetSetCControl2, c2);
        Store(&ControlLayout::SetSetCControl3, c3);
        Store(&ControlLayout::SetSetCControl4, c4);
        Store(&ControlLayout::SetSetCControl5, c5);
        break;
    default:
        break;
    }
    // Reached in scheme 3 too, where nothing was stored, so the screen can still save the profile
    // and leave. The sliders need no step here, because their handlers have already updated
    // GameGlobals.
    Ref<vantor::Action> saved(onSaved);
    if (saved.Get() != nullptr)
        vantor::DelegateInvoke<void>(saved.Get());
}

void ControlLayoutEditor::OnResetPressed()
{
    if (GameGlobals::RacePhase != 0)
    {
        ResetToDefaults();
        return;
    }
    // Nothing is reset until the popup invokes this delegate, and ResetToDefaults picks the scheme
    // at that moment, not when the button was pressed.
    PopupMessages::ShowLayoutResetConfirm(
        vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&Editor_ResetToDefaults>()));
}

// The store is reset before ApplyLayout copies it to the widgets; the other way round the old
// places would stay on screen. Nothing is written to the profile here and onSaved is not raised,
// so the player remains in the editor.
void ControlLayoutEditor::ResetToDefaults()
{
    switch (GameGlobals::ControlScheme)
    {
    case 0:
        ControlLayout::ResetSetA();
        ApplyLayout(0);
        if (ke::Object::Exists(tiltSlider.Get()))
            tiltSlider->SetValue(GameGlobals::TouchSteerRangeDefault);
        // Called directly as well as through the bar, so the default reaches GameGlobals even when
        // the bar is missing. If SetValue has already raised the callback, this repeats the same
        // value harmlessly.
        OnTiltSliderChanged(GameGlobals::TouchSteerRangeDefault);
        break;
    case 1:
        ControlLayout::ResetSetB();
        ApplyLayout(1);
        break;
    case 2:
        ControlLayout::ResetSetC();
        ApplyLayout(2);
        if (ke::Object::Exists(setCSlider.Get()))
            setCSlider->SetValue(GameGlobals::SteerResponseDefault);
        OnSetCSliderChanged(GameGlobals::SteerResponseDefault);
        break;
    default:
        break;
    }
}

// ---- ControlLayoutEditorScreen

namespace
{
void EditorScreen_SaveAndLeave(ControlLayoutEditorScreen* self, const Method*)
{
    Ref<ControlLayoutEditorScreen>(self)->SaveAndLeave();
}
} // namespace

void ControlLayoutEditorScreen::Start()
{
    navigator = SceneNavigator::New();
    // Set after the navigator is made, because SaveAndLeave uses the navigator without a check.
    // Until this line has run, Save stores the rectangles but does not leave the scene.
    if (ke::Object::Exists(editor.Get()))
        editor->onSaved =
            vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&EditorScreen_SaveAndLeave>());
}

// Relies on the editor's Save having filled ControlLayout first. Called by itself, it saves the
// profile without looking at the widgets, so moves not yet stored are left out.
void ControlLayoutEditorScreen::SaveAndLeave()
{
    PlayerProfile::Save();
    navigator->GoToScene(SceneId(kLeaveScene));
}

// Widget moves that were not saved are dropped with the scene, since ControlLayout has not
// received them. Slider changes stay, because they went into GameGlobals as they were made.
void ControlLayoutEditorScreen::Leave()
{
    navigator->GoToScene(SceneId(kLeaveScene));
}

namespace
{
// From here to the class tables, thin adapters give the member functions the signature the tables
// take: the object first and the method record last.
void Editor_ctor(ControlLayoutEditor* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<ControlLayoutEditor>(self).Get());
}
void Editor_Start(ControlLayoutEditor* self, const Method*)
{
    Ref<ControlLayoutEditor>(self)->Start();
}
void Editor_Save(ControlLayoutEditor* self, const Method*)
{
    Ref<ControlLayoutEditor>(self)->Save();
}
void Editor_OnResetPressed(ControlLayoutEditor* self, const Method*)
{
    Ref<ControlLayoutEditor>(self)->OnResetPressed();
}
void EditorScreen_ctor(ControlLayoutEditorScreen* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<ControlLayoutEditorScreen>(self).Get());
}
void EditorScreen_Start(ControlLayoutEditorScreen* self, const Method*)
{
    Ref<ControlLayoutEditorScreen>(self)->Start();
}
void EditorScreen_Leave(ControlLayoutEditorScreen* self, const Method*)
{
    Ref<ControlLayoutEditorScreen>(self)->Leave();
}
} // namespace

// The strings are the names by which scenes and delegates find these methods, so renaming one
// breaks whatever is bound to it. The slider handlers are entered as static to match their null
// target.
VANTOR_CLASS_BEGIN(ControlLayoutEditor, "", "ControlLayoutEditor", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onSaved, vantor::kFieldPublic)
VANTOR_FIELD(control1, vantor::kFieldPublic)
VANTOR_FIELD(control2, vantor::kFieldPublic)
VANTOR_FIELD(control3, vantor::kFieldPublic)
VANTOR_FIELD(setCControl6, vantor::kFieldPublic)
VANTOR_FIELD(setCControl7, vantor::kFieldPublic)
VANTOR_FIELD(setBControl0, vantor::kFieldPublic)
VANTOR_FIELD(control4, vantor::kFieldPublic)
VANTOR_FIELD(control5, vantor::kFieldPublic)
VANTOR_FIELD(tiltSlider, vantor::kFieldPublic)
VANTOR_FIELD(setCSlider, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Editor_ctor)
VANTOR_METHOD("Start", &Editor_Start)
VANTOR_METHOD("Save", &Editor_Save)
VANTOR_METHOD("OnResetPressed", &Editor_OnResetPressed)
VANTOR_METHOD("ResetToDefaults", &Editor_ResetToDefaults)
VANTOR_STATIC_METHOD("OnTiltSliderChanged", &Editor_OnTiltSliderChanged)
VANTOR_STATIC_METHOD("OnSetCSliderChanged", &Editor_OnSetCSliderChanged)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ControlLayoutEditorScreen, "", "ControlLayoutEditorScreen", ke::ScriptBehaviour,
                   vantor::kTypePublic)
VANTOR_FIELD(editor, vantor::kFieldPublic)
VANTOR_FIELD(navigator, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &EditorScreen_ctor)
VANTOR_METHOD("Start", &EditorScreen_Start)
VANTOR_METHOD("SaveAndLeave", &EditorScreen_SaveAndLeave)
VANTOR_METHOD("Leave", &EditorScreen_Leave)
VANTOR_CLASS_END()
} // namespace game
