/*
 * Runs the title menu and its text panel, and registers both classes with the Vantor runtime at
 * the end. The start button's handler loads the profile, then either shows the notice or leaves
 * through the navigator, which Start must have made first. Reset and sign-out take two steps: the
 * Ask method hands a popup a delegate, and the confirmed delegate makes the change and goes to the
 * boot scene. The panel parses its asset, collects each label's text in a LabelText builder,
 * applies all five builders, and last starts a coroutine that prepares the scroll view for
 * dragging.
 */
#include "Game/Menus/Screens/TitleScreen.h"

#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Web/ServerConfig.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Menus/Screens/EntryTextAssets.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Game/Race/RaceController.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Platform/AdClient/AdClient.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/VantorCoroutine.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// Null until the first ShowNotice that finds a readable document. It has no target object, since
// AcceptNotice touches only globals, so one delegate serves later title screens too.
Ref<vantor::Action> TitleScreen::s_AcceptNotice;

namespace
{
// Body of the notice delegate and of the registered static AcceptNotice. The first parameter takes
// the delegate's null target and is ignored.
void Title_AcceptNotice(void*, const Method*)
{
    TitleScreen::AcceptNotice();
}
void Title_ResetProgress(TitleScreen* self, const Method*)
{
    Ref<TitleScreen>(self)->ResetProgress();
}
void Title_SignOut(TitleScreen* self, const Method*)
{
    Ref<TitleScreen>(self)->SignOut();
}

// A member's text: empty for a missing member and for a node that is not a container (whose look-ups
// give none).
ManagedString* FieldText(JsonNode* element, ManagedString* member)
{
    // Null passes through each step: a null element skips the look-up, and a null text becomes the
    // empty string, so callers can append the result unchecked.
    Ref<JsonNode> holder(element);
    Ref<JsonNode> field(holder.Get() != nullptr ? holder->Get(member) : nullptr);
    Ref<ManagedString> text(JsonNode::ToStringValue(field.Get()));
    return text.Get() != nullptr ? text.Get() : vantor::StringEmpty();
}
ManagedString* ElementText(JsonNode* element)
{
    Ref<ManagedString> text(JsonNode::ToStringValue(element));
    return text.Get() != nullptr ? text.Get() : vantor::StringEmpty();
}

// The list member of the root: none when missing.
JsonNode* List(JsonNode* root, const char* member)
{
    // The root must not be null. Start sees to that by returning before Fill when parsing gives
    // nothing.
    return Ref<JsonNode>(root)->Get(member);
}
// Zero for a null list, so loops over a missing member make no turn and never touch the list.
int32_t CountOf(JsonNode* list)
{
    Ref<JsonNode> held(list);
    return held.Get() != nullptr ? held->GetCount() : 0;
}

// A label's new text: the start text and the appended pieces, set once at the end (a label lays its text
// out again at every change).
struct LabelText
{
    Ref<uikit::UILabel> label;
    Ref<vantor::StringBuilder> text;

    LabelText(uikit::UILabel* target, ManagedString* start)
        : label(target), text(vantor::StringBuilder::New())
    {
        text->Append(start);
    }
    // Starts from the label's present text, so the pieces are added behind it. A missing label
    // gives a null start; the pieces still collect, and Apply then drops them.
    explicit LabelText(uikit::UILabel* target)
        : LabelText(target, ke::Object::Exists(target) ? Ref<uikit::UILabel>(target)->GetText() : nullptr)
    {
    }
    void Add(ManagedString* piece) { text->Append(piece); }
    // Each element's text, with the separator between elements (after every one when `after`).
    void AddTexts(JsonNode* list, const char* separatorText, bool after)
    {
        Ref<JsonNode> held(list);
        Ref<ManagedString> separator(vantor::StringNew(separatorText));
        // With elements x, y, z and separator "-", after = false gives x-y-z and after = true
        // gives x-y-z-. A missing or empty list adds nothing.
        const int32_t count = CountOf(held.Get());
        for (int32_t i = 0; i < count; ++i)
        {
            Add(ElementText(Ref<JsonNode>(held->GetAt(i)).Get()));
            if (after || i != count - 1)
                Add(separator.Get());
        }
    }
    // Checks its own label only, so a panel with one label missing still fills the others.
    void Apply()
    {
        if (ke::Object::Exists(label.Get()))
            label->SetText(text->ToManagedString());
    }
};
} // namespace

// The text panel.

void TextListPanel::Start()
{
    Ref<TextListPanel> self(this);
    // Both early returns skip Fill, and with it the scroll reset and the collider routine, which
    // is started only there.
    Ref<ManagedString> text(entryassets::LoadText(texts::kTextPanelAsset));
    if (text.Get() == nullptr)
        return;
    Ref<JsonObject> document(entryassets::ParseObject(text.Get()));
    if (document.Get() == nullptr)
        return;
    Fill(document.Get());
}

// Builds all five texts before it changes a label. A second call would append the lists to labels
// A, B, C and E again, while label D starts afresh from its heading.
void TextListPanel::Fill(JsonNode* document)
{
    Ref<TextListPanel> self(this);
    Ref<JsonNode> root(document);
    Ref<JsonNode> credits(List(root.Get(), texts::kTextPanelList1Member));
    // One count serves both loops, as labels A and B show two fields of the same objects. A
    // missing field adds empty text but keeps its separator, so entry i has the same place in both
    // labels: three objects, the second without field B, give label B the first text, two
    // separators and the third text.
    const int32_t count = CountOf(credits.Get());
    LabelText a(labelA.Get());
    LabelText b(labelB.Get());
    Ref<ManagedString> fieldA(vantor::StringNew(texts::kTextPanelFieldAMember));
    Ref<ManagedString> fieldB(vantor::StringNew(texts::kTextPanelFieldBMember));
    Ref<ManagedString> separator(vantor::StringNew(texts::kTextPanelSeparator1));
    for (int32_t i = 0; i < count; ++i)
    {
        a.Add(FieldText(Ref<JsonNode>(credits->GetAt(i)).Get(), fieldA.Get()));
        if (i != count - 1)
            a.Add(separator.Get());
    }
    for (int32_t i = 0; i < count; ++i)
    {
        b.Add(FieldText(Ref<JsonNode>(credits->GetAt(i)).Get(), fieldB.Get()));
        if (i != count - 1)
            b.Add(separator.Get());
    }
    LabelText c(labelC.Get());
    c.AddTexts(Ref<JsonNode>(List(root.Get(), texts::kTextPanelList2Member)).Get(),
               texts::kTextPanelSeparator2, false);
    // The heading replaces label D's prefab text.
    LabelText d(labelD.Get(), vantor::StringNew(texts::kTextPanelHeading));
    d.AddTexts(Ref<JsonNode>(List(root.Get(), texts::kTextPanelList3Member)).Get(),
               texts::kTextPanelSeparator2, false);
    LabelText e(labelE.Get());
    e.AddTexts(Ref<JsonNode>(List(root.Get(), texts::kTextPanelList4Member)).Get(),
               texts::kTextPanelSeparator3, true);
    for (LabelText* label : {&a, &b, &c, &d, &e})
        label->Apply();
    // Has to follow the label changes, because the reset works from the bounds of the content.
    if (ke::Object::Exists(scrollView.Get()))
        scrollView->ResetPosition();
    // Started by name, so the constant must match the name under which the routine is registered
    // in the class table below.
    StartCoroutine(vantor::StringNew(texts::kTextPanelColliderRoutine));
}

// Show and Hide play one tween in opposite directions, so a Hide during the opening turns the
// panel back from where it stands.
void TextListPanel::Show()
{
    Ref<TextListPanel> self(this);
    if (ke::Object::Exists(tween.Get()))
        tween->PlayForward();
}

void TextListPanel::Hide()
{
    Ref<TextListPanel> self(this);
    if (ke::Object::Exists(tween.Get()))
        tween->PlayReverse();
}

// The title screen.

void TitleScreen::Start()
{
    Ref<TitleScreen> self(this);
    // Must come first: the advertising id, the frame-rate option and the stamp text below are read
    // from these globals.
    GameGlobals::EnsureInitialized();
    adclient::Initialize(screenparts::Utf8(GameGlobals::AdServiceId.Get()), false);
    // Option 1 asks for 60 frames a second and option 0 for 30; another value leaves the present
    // target alone.
    if (GameGlobals::FrameRateOption == 1)
        ke::Application::set_targetFrameRate(60);
    else if (GameGlobals::FrameRateOption == 0)
        ke::Application::set_targetFrameRate(30);
    if (ke::Object::Exists(footLabel.Get()))
    {
        Ref<vantor::StringBuilder> text(vantor::StringBuilder::New());
        text->AppendUtf8(texts::kTitleFootPrefix)->Append(GameGlobals::StampText.Get());
        footLabel->SetText(text->ToManagedString());
    }
    // The start, reset, sign-out and scene 25 handlers use the navigator without a null check, so
    // they rely on Start having run.
    navigator = SceneNavigator::New();
}

void TitleScreen::OnStartPressed()
{
    Ref<TitleScreen> self(this);
    // Loaded before the profile flag, the owned items and the launch count are read below.
    PlayerProfile::Load();
    // Follows Load, so saving is not enabled while the profile is still being read. It stays
    // enabled when the notice ends this call early.
    GameGlobals::SavingEnabled = true;
    // Accepting the notice sets this flag but does not resume the method; the next press runs it
    // from the top, load included.
    if (!GameGlobals::ProfileExists)
    {
        ShowNotice();
        return;
    }
    // May be null; both ways out then go on without the sound.
    Ref<SoundManager> sound(SoundManager::GetInstance());
    // One owned car is enough for scene 4. With none, the launch count is not raised and this
    // method saves nothing.
    if (Ref<PlayerAccount::CarList>(PlayerAccount::GetOwnedItems())->Count() > 0)
    {
        if (ke::Object::Exists(hiddenOnStart.Get()))
            hiddenOnStart->SetActive(false);
        // Raised before Save: a count of 4 is already 5 when the profile is written.
        PlayerAccount::SetLaunchCount(PlayerAccount::GetLaunchCount() + 1);
        PlayerProfile::Save();
        if (sound.Get() != nullptr)
            sound->PlaySound(kStartSound);
        Ref<SceneNavigator>(navigator)->GoToScene4Over(kLeaveFadeTime);
        return;
    }
    if (sound.Get() != nullptr)
        sound->PlaySound(kStartSound);
    // Set before the scene change, so the flag is up when the next scene loads.
    RaceController::firstRaceHelp = true;
    Ref<SceneNavigator>(navigator)->GoToScene23Over(kLeaveFadeTime);
}

void TitleScreen::ShowNotice()
{
    Ref<ManagedString> text(entryassets::LoadText(texts::kTitleNoticeAsset));
    Ref<JsonObject> document(entryassets::ParseObject(text.Get()));
    if (document.Get() == nullptr)
        return;
    // A document without the message still brings up the notice, with empty text, so the confirm
    // action that lets the player go on stays reachable.
    Ref<ManagedString> message(
        JsonNode::ToStringValue(Ref<JsonNode>(document->Get(texts::kTitleNoticeMember)).Get()));
    if (s_AcceptNotice.Get() == nullptr)
        s_AcceptNotice =
            vantor::DelegateNew<vantor::Action>(nullptr, vantor::MethodOf<&Title_AcceptNotice>());
    PopupMessages::ShowAnnouncement(message.Get() != nullptr ? message.Get() : vantor::StringEmpty(),
                                    s_AcceptNotice.Get());
}

void TitleScreen::AcceptNotice()
{
    // This static method can run without Start, so the globals are initialised first; a later
    // first initialisation could otherwise replace the flag set here.
    GameGlobals::EnsureInitialized();
    GameGlobals::ProfileExists = true;
}

// Changes nothing by itself. The delegate is made anew and bound to this screen, unlike the
// notice's, because ResetProgress needs the screen's navigator.
void TitleScreen::AskResetProgress()
{
    PopupMessages::ShowResetProgressConfirm(
        vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&Title_ResetProgress>()));
}

void TitleScreen::AskSignOut()
{
    PopupMessages::ShowSignOutConfirm(
        vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&Title_SignOut>()));
}

// Account and profile are both reset before the scene change, so the boot scene meets the cleared
// state.
void TitleScreen::ResetProgress()
{
    Ref<TitleScreen> self(this);
    PlayerAccount::Reset();
    PlayerProfile::Reset();
    Ref<SceneNavigator>(navigator)->GoToScene(SceneId::Boot);
}

// Clears the player name and the stored token but leaves the progress alone, unlike ResetProgress.
// Both go before the scene change, or the boot scene would still find the old ones.
void TitleScreen::SignOut()
{
    Ref<TitleScreen> self(this);
    PlayerAccount::SetPlayerName(vantor::StringEmpty());
    ServerConfig::SetStoredToken(vantor::StringEmpty());
    Ref<SceneNavigator>(navigator)->GoToScene(SceneId::Boot);
}

void TitleScreen::ShowTextPanel()
{
    Ref<TitleScreen> self(this);
    if (ke::Object::Exists(textPanel.Get()))
        textPanel->Show();
}

void TitleScreen::OpenScene25()
{
    Ref<SceneNavigator>(navigator)->GoToScene(SceneId::Credits);
}

namespace
{
// The plain forwarders here are the runtime's entry points: they take the object and an unused
// method descriptor, and hold the object in a Ref for the length of the call.
void Panel_ctor(TextListPanel* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<TextListPanel>(self).Get());
}
void Panel_Start(TextListPanel* self, const Method*)
{
    Ref<TextListPanel>(self)->Start();
}
void Panel_Show(TextListPanel* self, const Method*)
{
    Ref<TextListPanel>(self)->Show();
}
void Panel_Hide(TextListPanel* self, const Method*)
{
    Ref<TextListPanel>(self)->Hide();
}
// After 0.02 s: the scroll view's object takes touches over its widgets and hands their drags on.
vantor::ManagedCoroutine Panel_ColliderRoutine(TextListPanel* self, const Method*)
{
    // The Ref lives in the coroutine's frame and so holds the panel across the wait.
    Ref<TextListPanel> panel(self);
    co_yield Ref<ke::WaitForSeconds>(ke::WaitForSeconds::New(TextListPanel::kColliderDelay));
    // Tested after the wait, since the view may have gone in the meantime; the routine then ends
    // without adding anything.
    if (!ke::Object::Exists(panel->scrollView.Get()))
        co_return;
    Ref<ke::GameObject> view(panel->scrollView->GetGameObject());
    // The collider is sized from the widgets under the view, so it must come after Fill has set
    // the texts.
    uikit::NGUITools::AddWidgetCollider(view.Get());
    view->AddComponent<uikit::UIDragScrollView>();
}
void Title_ctor(TitleScreen* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<TitleScreen>(self).Get());
}
void Title_Start(TitleScreen* self, const Method*)
{
    Ref<TitleScreen>(self)->Start();
}
void Title_OnStartPressed(TitleScreen* self, const Method*)
{
    Ref<TitleScreen>(self)->OnStartPressed();
}
void Title_AskResetProgress(TitleScreen* self, const Method*)
{
    Ref<TitleScreen>(self)->AskResetProgress();
}
void Title_AskSignOut(TitleScreen* self, const Method*)
{
    Ref<TitleScreen>(self)->AskSignOut();
}
void Title_ShowTextPanel(TitleScreen* self, const Method*)
{
    Ref<TitleScreen>(self)->ShowTextPanel();
}
void Title_OpenScene25(TitleScreen* self, const Method*)
{
    Ref<TitleScreen>(self)->OpenScene25();
}
void Title_ShowNotice(void*, const Method*)
{
    TitleScreen::ShowNotice();
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;

// The fields stand in the header's declaration order, labelE before labelA, which the header marks
// as the stored order; keep the two in step.
VANTOR_CLASS_BEGIN(TextListPanel, "", "TextListPanel", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(tween, kFieldPublic)
VANTOR_FIELD(labelE, kFieldPublic)
VANTOR_FIELD(labelA, kFieldPublic)
VANTOR_FIELD(labelB, kFieldPublic)
VANTOR_FIELD(labelC, kFieldPublic)
VANTOR_FIELD(labelD, kFieldPublic)
VANTOR_FIELD(scrollView, kFieldPublic)
VANTOR_METHOD(".ctor", &Panel_ctor)
VANTOR_METHOD("Start", &Panel_Start)
VANTOR_METHOD("Show", &Panel_Show)
VANTOR_METHOD("Hide", &Panel_Hide)
VANTOR_METHOD("ColliderRoutine", &Panel_ColliderRoutine)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TitleScreen, "", "TitleScreen", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(textPanel, kFieldPublic)
VANTOR_FIELD(hiddenOnStart, kFieldPublic)
VANTOR_FIELD(footLabel, kFieldPublic)
VANTOR_FIELD(navigator, kFieldPublic)
VANTOR_STATIC_FIELD(s_AcceptNotice, kFieldPublic)
VANTOR_METHOD(".ctor", &Title_ctor)
VANTOR_METHOD("Start", &Title_Start)
VANTOR_METHOD("OnStartPressed", &Title_OnStartPressed)
VANTOR_METHOD("AskResetProgress", &Title_AskResetProgress)
VANTOR_METHOD("AskSignOut", &Title_AskSignOut)
VANTOR_METHOD("ResetProgress", &Title_ResetProgress)
VANTOR_METHOD("SignOut", &Title_SignOut)
VANTOR_METHOD("ShowTextPanel", &Title_ShowTextPanel)
VANTOR_METHOD("OpenScene25", &Title_OpenScene25)
VANTOR_STATIC_METHOD("ShowNotice", &Title_ShowNotice)
VANTOR_STATIC_METHOD("AcceptNotice", &Title_AcceptNotice)
VANTOR_CLASS_END()
} // namespace game
