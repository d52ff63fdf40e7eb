/*
 * Shows message, amount, page and choice popups and runs the callback behind the tapped button.
 * The manager makes a popup from its prefab when none exists and remembers the window made last,
 * which Hide and HideThen close. A window fades in its backdrop, then itself; on closing, the end
 * of the backdrop's fade destroys the popup. The answered flag ties this together: it stops a
 * second answer, and while it is set Open and OpenAmounts park their content in the pending fields
 * and swap it in between a shrink and a grow.
 */
#include "Game/Menus/Popups/PopupManager.h"

#include <algorithm>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/CoreLibrary/Convert.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;
using PageList = vantor::List<Ref<ManagedString>>;

namespace
{
// Takes its own reference first, so the callback stays held even if it clears or replaces the
// field it was read from. Null means there is nothing to run.
void RunIfSet(vantor::Action* callback)
{
    Ref<vantor::Action> held(callback);
    if (held.Get() != nullptr)
        vantor::DelegateInvoke<void>(held.Get());
}

// Switches the whole game object, not just the component. A part that the prefab leaves out is
// skipped, so one window class can serve prefabs with different parts.
void SetObjectActive(ke::Component* component, bool active)
{
    if (!ke::Object::Exists(component))
        return;
    Ref<ke::GameObject>(Ref<ke::Component>(component)->GetGameObject())->SetActive(active);
}

// Produces, for example, "PopupManager: the popup prefab is missing (path)", where the path is the
// prefab's resource path.
void LogPopupError(const char* what, const char* path)
{
    Ref<vantor::StringBuilder> line = vantor::StringBuilder::New();
    line->AppendUtf8("PopupManager: ")->AppendUtf8(what)->AppendUtf8(" (")->AppendUtf8(path)->AppendUtf8(")");
    ke::Debug::LogError(line->ToManagedString());
}

// A scene without its interface sounds (a missing source) still gets its popup, silently.
void PlayInterfaceSound(int32_t kind)
{
    Ref<SoundManager> sounds(SoundManager::GetInstance());
    if (sounds->CanPlaySound(kind))
        sounds->PlaySound(kind);
}

bool StartsWithAscii(ManagedString* text, const char* prefix)
{
    const int32_t length = vantor::StringLength(text);
    for (int32_t i = 0; prefix[i] != '\0'; ++i)
    {
        if (i >= length)
            return false;
        char16_t c = text->Chars()[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(prefix[i]))
            return false;
    }
    return true;
}
} // namespace

// Buttons.

PopupButton* PopupButton::New(vantor::Action* callback, int32_t kind)
{
    Ref<PopupButton> button(vantor::New<PopupButton>());
    button->callback = callback;
    button->kind = kind;
    return button.Get();
}

// Kinds 1 to 9 have their own caption key. Each other value, negative ones included, uses entry 0,
// so the table is not read outside its range.
const char* PopupButton::CaptionKey(int32_t kind)
{
    return kind >= 1 && kind <= 9 ? texts::kPopupCaptionKeys[kind] : texts::kPopupCaptionKeys[0];
}

// Looked up at each call, so the caption follows the language in use at that moment.
ManagedString* PopupButton::GetCaption() const
{
    return Localisation::Get(CaptionKey(kind));
}

// The amount panel.

namespace
{
// Turns a plain number into the popup's amount pattern. Text that is not a 32-bit integer comes
// back unchanged and without the suffix, so a caller may also pass ready text.
ManagedString* AmountText(ManagedString* text, bool withSuffix)
{
    int32_t value = 0;
    if (!vantor::TryParseInt32(text, value))
        return text;
    Ref<vantor::StringBuilder> out = vantor::StringBuilder::New();
    out->Append(vantor::FormatInt64(value, texts::kPopupAmountPattern));
    if (withSuffix)
        out->AppendUtf8(texts::kPopupAmountSuffix);
    return out->ToManagedString();
}

ManagedString* LabelText(uikit::UILabel* label)
{
    return ke::Object::Exists(label) ? Ref<uikit::UILabel>(label)->GetText() : nullptr;
}
} // namespace

// The first amount carries the suffix; the second, set below, does not.
void PopupAmountPanel::SetAmount1(ManagedString* text)
{
    Ref<ManagedString> shown(AmountText(text, true));
    if (ke::Object::Exists(amount1Label.Get()))
        amount1Label->SetText(shown.Get());
}

void PopupAmountPanel::SetAmount2(ManagedString* text)
{
    Ref<ManagedString> shown(AmountText(text, false));
    if (ke::Object::Exists(amount2Label.Get()))
        amount2Label->SetText(shown.Get());
}

ManagedString* PopupAmountPanel::GetAmount1Text()
{
    return LabelText(amount1Label.Get());
}

ManagedString* PopupAmountPanel::GetAmount2Text()
{
    return LabelText(amount2Label.Get());
}

// The panel only forwards its taps. The window sets the first two callbacks to its own methods,
// which mark it answered before they run the caller's action; the confirm action is stored as the
// caller gave it.
void PopupAmountPanel::OnPrimary()
{
    RunIfSet(primaryCallback.Get());
}

void PopupAmountPanel::OnSecondary()
{
    RunIfSet(secondaryCallback.Get());
}

void PopupAmountPanel::OnConfirm()
{
    RunIfSet(confirmCallback.Get());
}

// The window.

namespace
{
// These adapters stand ahead of the window's methods because WindowAction takes them as template
// arguments and they have to be declared by then.
void PopupWindow_OnBackdropShown(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->OnBackdropShown();
}
void PopupWindow_OnBackdropHidden(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->OnBackdropHidden();
}
void PopupWindow_OnShrinkFinished(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->OnShrinkFinished();
}
void PopupWindow_OnGrowFinished(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->OnGrowFinished();
}
void PopupWindow_OnAmountPrimary(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->OnAmountPrimary();
}
void PopupWindow_OnAmountSecondary(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->OnAmountSecondary();
}
void PopupWindow_OnAmountClosurePrimary(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->OnAmountClosurePrimary();
}
void PopupWindow_OnAmountClosureSecondary(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->OnAmountClosureSecondary();
}

// Makes an action bound to this window. Fn must be one of the adapters above, with the window
// first and the method record last.
template <auto Fn> vantor::Action* WindowAction(PopupWindow* window)
{
    return vantor::DelegateNew<vantor::Action>(window, vantor::MethodOf<Fn>());
}

// Null when the widget does not exist or its object has no fader; callers test for it and skip the
// fade.
UiFader* FaderOn(uikit::UIWidget* widget)
{
    if (!ke::Object::Exists(widget))
        return nullptr;
    Ref<ke::GameObject> object(Ref<uikit::UIWidget>(widget)->GetGameObject());
    return object->GetComponent<UiFader>();
}
} // namespace

UiFader* PopupWindow::WindowFader()
{
    return FaderOn(windowWidget.Get());
}

UiFader* PopupWindow::BackdropFader()
{
    return FaderOn(backdrop.Get());
}

// The transform that is moved belongs to windowRoot, not to the object this component sits on.
// Null when no root is set, in which case the window stays where it is.
ke::Transform* PopupWindow::RootTransform()
{
    if (!ke::Object::Exists(windowRoot.Get()))
        return nullptr;
    return windowRoot->GetTransform();
}

// Stores the rest position that ShowFromNothing and OnShrinkFinished put the window back to.
void PopupWindow::Start()
{
    Ref<ke::Transform> root(RootTransform());
    if (root.Get() != nullptr)
        homePosition = root->get_localPosition();
}

// Runs a layout refresh left over from SetMessage, then moves the window: towards the target while
// it is open, away from it once Close has set leaving.
void PopupWindow::Update()
{
    if (refreshPending)
    {
        // Cleared first, so a request made during the refresh would be kept for the next frame.
        refreshPending = false;
        RefreshLayout();
    }
    Ref<ke::Transform> root(RootTransform());
    if (root.Get() == nullptr)
        return;
    // Unscaled time keeps the popup moving while the game's time scale is zero.
    const float dt = ke::Time::get_unscaledDeltaTime();
    const ke::Vector3 p = root->get_localPosition();
    const ke::Vector3 t = targetPosition;
    if (!leaving)
        root->set_localPosition(ke::Vector3{p.x + (t.x - p.x) * dt * 10.0f, p.y + (t.y - p.y) * dt * 10.0f,
                                            p.z + (t.z - p.z) * dt * 10.0f});
    else
        root->set_localPosition(ke::Vector3{p.x + (p.x - t.x) * dt * 5.0f, p.y + (p.y - t.y) * dt * 5.0f,
                                            p.z + (p.z - t.z) * dt * 5.0f});
}

// Home position, then the fade in from nothing.
void PopupWindow::ShowFromNothing()
{
    Ref<ke::Transform> root(RootTransform());
    if (root.Get() != nullptr)
        root->set_localPosition(homePosition);
    // The target is reset with the position; otherwise Update would pull the window towards the
    // target of an earlier show.
    targetPosition = homePosition;
    FadeInFromNothing();
}

// The window's object on, both alphas at 0, the backdrop fading in and the answer cleared.
void PopupWindow::FadeInFromNothing()
{
    // The object is switched on before the fade is started on its backdrop.
    Ref<ke::GameObject>(GetGameObject())->SetActive(true);
    if (ke::Object::Exists(windowWidget.Get()))
        windowWidget->SetAlpha(0.0f);
    if (ke::Object::Exists(backdrop.Get()))
        backdrop->SetAlpha(0.0f);
    Ref<UiFader> fader(BackdropFader());
    // Only the backdrop fades here. Its finished callback, OnBackdropShown, starts the window's
    // own fade, so the two run one after the other.
    if (fader.Get() != nullptr)
        fader->FadeFrom(WindowAction<&PopupWindow_OnBackdropShown>(this), kBackdropAlpha, kBackdropInSeconds);
    // A fresh show accepts an answer again.
    answered = false;
}

// The scale tween from one uniform scale to another, with its only finished callback; false without a tween.
bool PopupWindow::PlayScale(float from, float to, vantor::Action* finished)
{
    // Held across the calls on the tween until it is handed over below.
    Ref<vantor::Action> held(finished);
    if (!ke::Object::Exists(scaleTween.Get()))
        return false;
    scaleTween->from = ke::Vector3{from, from, from};
    scaleTween->to = ke::Vector3{to, to, to};
    // The tween is rewound after its new end points are set, so that it plays from the given start
    // and not from where the last run ended.
    scaleTween->ResetToBeginning();
    scaleTween->PlayForward();
    scaleTween->SetOnFinished(held.Get());
    return true;
}

// First half of a content swap. Without a tween the finishing step is called directly, so the new
// content still appears, just without the animation.
void PopupWindow::StartShrink()
{
    if (!PlayScale(1.0f, 0.0f, WindowAction<&PopupWindow_OnShrinkFinished>(this)))
        OnShrinkFinished();
}

// Shows a message with one or two buttons. On a window that has been answered but is still up, the
// content is parked and the window shrinks first; otherwise it is filled at once and fades in from
// nothing.
void PopupWindow::Open(ManagedString* title, int32_t iconKind, ManagedString* message, PopupButton* primary,
                       PopupButton* secondary)
{
    Ref<ManagedString> heldTitle(title);
    Ref<ManagedString> heldMessage(message);
    Ref<PopupButton> heldPrimary(primary);
    Ref<PopupButton> heldSecondary(secondary);
    PlayInterfaceSound(0);
    // An earlier amounts popup may have left the panel on, as both kinds share the standard
    // popup's window.
    SetObjectActive(amountPanel.Get(), false);
    // This is the usual path when a button's callback opens the next message: Answer sets the flag
    // before it runs the callback. The old content stays visible during the shrink, and
    // OnShrinkFinished takes the new content from the pending fields.
    if (answered)
    {
        pendingTitle = title;
        pendingMessage = message;
        pendingIconKind = iconKind;
        pendingPrimary = primary;
        pendingSecondary = secondary;
        StartShrink();
        return;
    }
    ShowFromNothing();
    SetTitle(title);
    SetMessage(message, true);
    SetIcon(iconKind);
    SetButtons(primary, secondary);
}

// The empty title clears whatever title an earlier message left on the label.
void PopupWindow::OpenUntitled(int32_t iconKind, ManagedString* message, PopupButton* primary,
                               PopupButton* secondary)
{
    Open(vantor::StringEmpty(), iconKind, message, primary, secondary);
}

void PopupWindow::OpenUntitledSingle(int32_t iconKind, ManagedString* message, PopupButton* primary)
{
    Open(vantor::StringEmpty(), iconKind, message, primary, nullptr);
}

// Shows two amounts with their own actions and one confirm button. It follows the same two paths
// as Open, but it binds the panel to different window methods on each, because the caller's
// actions are kept in different fields.
void PopupWindow::OpenAmounts(ManagedString* title, int32_t amount1, int32_t amount2, vantor::Action* primary,
                              vantor::Action* secondary, vantor::Action* confirm)
{
    Ref<ManagedString> heldTitle(title);
    Ref<vantor::Action> heldPrimary(primary);
    Ref<vantor::Action> heldSecondary(secondary);
    Ref<vantor::Action> heldConfirm(confirm);
    PlayInterfaceSound(0);
    SetObjectActive(amountPanel.Get(), true);
    if (answered)
    {
        pendingTitle = title;
        pendingIconKind = 0;
        // The panel takes the place of the message, so the text is empty. SetMessage does not
        // resize the window for an empty text, which is why a height is parked as well.
        pendingMessage = vantor::StringEmpty();
        pendingPrimary = PopupButton::New(confirm, 1);
        pendingSecondary = nullptr;
        pendingHeight = kAmountsHeight;
        pendingAmount1 = amount1;
        pendingAmount2 = amount2;
        pendingAmountPrimary = primary;
        pendingAmountSecondary = secondary;
        pendingConfirm = confirm;
        StartShrink();
        return;
    }
    ShowFromNothing();
    // Kept apart from the pending fields, so content parked by a later call does not change what
    // the panel runs at present.
    amountPrimary = primary;
    amountSecondary = secondary;
    if (ke::Object::Exists(amountPanel.Get()))
    {
        // Plain digits are enough here: the panel parses them again and applies the amount pattern
        // itself.
        amountPanel->SetAmount1(vantor::FormatInt64(amount1, nullptr));
        amountPanel->SetAmount2(vantor::FormatInt64(amount2, nullptr));
        // The window's own method goes in between so that the flag is set before the caller's
        // action runs.
        amountPanel->primaryCallback = WindowAction<&PopupWindow_OnAmountClosurePrimary>(this);
        amountPanel->secondaryCallback = WindowAction<&PopupWindow_OnAmountClosureSecondary>(this);
        amountPanel->confirmCallback = confirm;
    }
    SetTitle(title);
    // Blank lines give the message label height, and the window is sized from that label, which
    // leaves room for the amounts.
    SetMessage(vantor::StringNew("\n\n\n"), true);
    if (ke::Object::Exists(messageLabel.Get()))
    {
        Ref<ke::Collider> collider(
            Ref<ke::GameObject>(messageLabel->GetGameObject())->GetComponent<ke::Collider>());
        // Done after SetMessage, because SetMessage switches this collider on for each text that
        // is not empty.
        if (collider.Get() != nullptr)
            collider->set_enabled(false);
    }
    SetIcon(0);
    // The confirm action is also put behind the single button, as a button of kind 1.
    SetSingleButton(Ref<PopupButton>(PopupButton::New(confirm, 1)).Get());
}

// Starts at the first page. Unlike the other openings it plays no sound and leaves the window's
// position as it is. With a null or empty list the message keeps its old text.
void PopupWindow::OpenPages(PageList* pageTexts, vantor::Action* finished)
{
    Ref<PageList> held(pageTexts);
    Ref<vantor::Action> heldFinished(finished);
    pageIndex = 0;
    FadeInFromNothing();
    pages = pageTexts;
    if (held.Get() != nullptr && held->Count() > 0)
        SetMessage(held->At(0).Get(), false);
    pagesFinishedCallback = finished;
}

// The first choice goes to the secondary button and the second to the primary one. A null choice
// leaves that caption as it is and clears the callback, so a tap there gives no answer.
void PopupWindow::OpenChoice(ManagedString* title, PopupButton* first, PopupButton* second,
                             vantor::Action* close)
{
    Ref<PopupButton> heldFirst(first);
    Ref<PopupButton> heldSecond(second);
    Ref<vantor::Action> heldClose(close);
    PlayInterfaceSound(0);
    SetTitle(title);
    secondaryRecord = first;
    primaryRecord = second;
    secondaryCallback = first != nullptr ? first->callback.Get() : nullptr;
    primaryCallback = second != nullptr ? second->callback.Get() : nullptr;
    closeCallback = close;
    if (first != nullptr && ke::Object::Exists(secondaryLabel.Get()))
        secondaryLabel->SetText(Ref<ManagedString>(first->GetCaption()).Get());
    if (second != nullptr && ke::Object::Exists(primaryLabel.Get()))
        primaryLabel->SetText(Ref<ManagedString>(second->GetCaption()).Get());
    // Shown last, when captions and callbacks are in place. This also clears the answered flag, so
    // a choice popup needs no swap path.
    ShowFromNothing();
}

// Starts the fades out and the leaving move, and returns at once. The callback runs later, from
// OnBackdropHidden, when the backdrop has faded.
void PopupWindow::Close(vantor::Action* afterClose)
{
    afterCloseCallback = afterClose;
    Ref<UiFader> backdropFader(BackdropFader());
    if (backdropFader.Get() != nullptr)
        backdropFader->FadeOut(WindowAction<&PopupWindow_OnBackdropHidden>(this), kBackdropOutSeconds, 0.0f);
    Ref<UiFader> windowFader(WindowFader());
    // No callback here: the end of the backdrop's fade alone decides when the popup is destroyed.
    if (windowFader.Get() != nullptr)
        windowFader->FadeOut(nullptr, kWindowOutSeconds, 0.0f);
    Ref<ke::Transform> root(RootTransform());
    if (root.Get() != nullptr)
    {
        const ke::Vector3 p = root->get_localPosition();
        // The target is placed off the current position on purpose. Update moves away from it
        // while leaving is set, and with no gap between the two the window would not move.
        targetPosition = ke::Vector3{p.x, p.y + kLeaveLift, p.z};
    }
    // Set after the target, so no step away from the old target is taken.
    leaving = true;
    // Without a backdrop fader nothing would end the close: it ends at once.
    if (backdropFader.Get() == nullptr)
        OnBackdropHidden();
}

// Second stage of the opening: the window fades in and glides from where it stands to a point
// kGlideDrop lower. Clearing leaving makes Update move towards that target.
void PopupWindow::OnBackdropShown()
{
    Ref<UiFader> fader(WindowFader());
    if (fader.Get() != nullptr)
        fader->FadeFrom(nullptr, 1.0f, kWindowInSeconds);
    Ref<ke::Transform> root(RootTransform());
    if (root.Get() != nullptr)
    {
        const ke::Vector3 p = root->get_localPosition();
        targetPosition = ke::Vector3{p.x, p.y - kGlideDrop, p.z};
    }
    leaving = false;
}

// Last stage of a close. The caller's callback runs while the popup still exists, and the popup is
// destroyed after it.
void PopupWindow::OnBackdropHidden()
{
    // Keeps a reference to the window for the rest of the method, since the callback may run code
    // that drops the manager's reference.
    Ref<PopupWindow> self(this);
    RunIfSet(afterCloseCallback.Get());
    Ref<ke::Transform> parent(Ref<ke::Transform>(GetTransform())->get_parent());
    if (parent.Get() != nullptr)
        ke::Object::Destroy(Ref<ke::GameObject>(parent->GetGameObject()).Get());
    else
        ke::Object::Destroy(Ref<ke::GameObject>(GetGameObject()).Get());
}

// Middle of a content swap. The window is at scale zero, so the position, texts and height can
// change unseen before it grows again.
void PopupWindow::OnShrinkFinished()
{
    Ref<ke::Transform> root(RootTransform());
    if (root.Get() != nullptr)
        root->set_localPosition(homePosition);
    targetPosition = homePosition;
    // The swapped content is a new question, so it may be answered again.
    answered = false;
    SetTitle(pendingTitle.Get());
    SetMessage(pendingMessage.Get(), true);
    SetIcon(pendingIconKind);
    // The two buttons stay hidden during the growth; OnGrowFinished brings back those the new
    // content needs.
    HideTwoButtons();
    if (pendingAmountPrimary.Get() != nullptr && ke::Object::Exists(amountPanel.Get()))
    {
        amountPanel->SetAmount1(vantor::FormatInt64(pendingAmount1, nullptr));
        amountPanel->SetAmount2(vantor::FormatInt64(pendingAmount2, nullptr));
        // These bindings read the pending actions, unlike the ones in OpenAmounts, which read
        // amountPrimary and amountSecondary.
        amountPanel->primaryCallback = WindowAction<&PopupWindow_OnAmountPrimary>(this);
        amountPanel->secondaryCallback = WindowAction<&PopupWindow_OnAmountSecondary>(this);
        amountPanel->confirmCallback = pendingConfirm;
    }
    // Applied after SetMessage, which may have set a height of its own. Zero means no fixed
    // height, and the reset keeps this one from reaching the next swap.
    if (pendingHeight != 0)
    {
        if (ke::Object::Exists(windowWidget.Get()))
            windowWidget->SetHeight(pendingHeight);
        pendingHeight = 0;
    }
    if (!PlayScale(0.0f, 1.0f, WindowAction<&PopupWindow_OnGrowFinished>(this)))
        OnGrowFinished();
}

// Ends the swap. The finished callback is taken off the tween, so a later run of it does not come
// back here, and the buttons are set last, once the window has its full size.
void PopupWindow::OnGrowFinished()
{
    if (ke::Object::Exists(scaleTween.Get()))
        scaleTween->SetOnFinished(static_cast<vantor::Action*>(nullptr));
    SetButtons(pendingPrimary.Get(), pendingSecondary.Get());
}

void PopupWindow::OnAmountPrimary()
{
    // Set before the action runs, so an action that opens another popup gets the swap instead of a
    // fresh fade.
    answered = true;
    RunIfSet(pendingAmountPrimary.Get());
}

void PopupWindow::OnAmountSecondary()
{
    answered = true;
    RunIfSet(pendingAmountSecondary.Get());
}

// Counterpart of OnAmountPrimary for a window that was filled at once; it runs the action stored
// by OpenAmounts and not the pending one.
void PopupWindow::OnAmountClosurePrimary()
{
    answered = true;
    RunIfSet(amountPrimary.Get());
}

void PopupWindow::OnAmountClosureSecondary()
{
    answered = true;
    RunIfSet(amountSecondary.Get());
}

// Maps a button kind to the number of its interface sound. Kinds outside 0 to 7 give -1, which
// PlayButtonSound takes as silence; 8 and 9 therefore have a caption but no sound.
int32_t PopupWindow::ButtonSoundOf(int32_t kind)
{
    switch (kind)
    {
    case 1:
    case 4:
    case 7:
        return 1;
    case 0:
    case 2:
    case 3:
    case 5:
    case 6:
        return 0;
    default:
        return -1;
    }
}

void PopupWindow::PlayButtonSound(int32_t kind)
{
    const int32_t sound = ButtonSoundOf(kind);
    if (sound >= 0)
        PlayInterfaceSound(sound);
}

// Runs a button's callback at most once per question. A second tap while the flag is set is
// ignored, and a button without a callback leaves the question open.
void PopupWindow::Answer(vantor::Action* callback)
{
    Ref<vantor::Action> held(callback);
    if (held.Get() == nullptr || answered)
        return;
    // Has to come before the call: if the callback opens the next message, Open must already see
    // the flag to choose the swap, and OnShrinkFinished clears it again.
    answered = true;
    vantor::DelegateInvoke<void>(held.Get());
}

void PopupWindow::OnSecondaryButton()
{
    // The record is kept beside the callback for its kind. Without one, kind 0 is used, which
    // plays sound 0.
    PlayButtonSound(secondaryRecord.Get() != nullptr ? secondaryRecord->kind : 0);
    Answer(secondaryCallback.Get());
}

void PopupWindow::OnPrimaryButton()
{
    PlayButtonSound(primaryRecord.Get() != nullptr ? primaryRecord->kind : 0);
    Answer(primaryCallback.Get());
}

void PopupWindow::OnCloseButton()
{
    // The close button has no record and always sounds like kind 1.
    PlayButtonSound(1);
    Answer(closeCallback.Get());
}

// Moves to the next page, or runs the finished callback after the last one. With 3 pages the first
// two taps show pages 1 and 2 (counted from 0), the third makes pageIndex 3 and runs the callback,
// and further taps return early.
void PopupWindow::OnNextPage()
{
    const int32_t i = pageIndex;
    pageIndex = i + 1;
    const int32_t count = pages.Get() != nullptr ? pages->Count() : 0;
    // Tests the index from before the step, so the finished callback runs on a single tap. It also
    // covers a null or empty list, where no page can be shown.
    if (i >= count)
        return;
    if (pageIndex == count)
    {
        RunIfSet(pagesFinishedCallback.Get());
        return;
    }
    PlayInterfaceSound(2);
    SetMessage(pages->At(pageIndex).Get(), false);
}

// Opens the link under the last touch, if the label has one there. The label is the second one
// found below this object, inactive ones included, so the order of labels in the prefab matters.
void PopupWindow::OnMessageClicked()
{
    Ref<vantor::ArrayOf<Ref<uikit::UILabel>>> labels(
        Ref<ke::GameObject>(GetGameObject())->GetComponentsInSelfOrChildren<uikit::UILabel>(true));
    if (labels.Get() == nullptr || labels->Length() < 2)
        return;
    Ref<uikit::UILabel> label((*labels)[1]);
    if (!ke::Object::Exists(label.Get()))
        return;
    Ref<ManagedString> url(label->GetUrlAtPosition(uikit::UICamera::lastWorldPosition));
    if (vantor::StringLength(url.Get()) == 0)
        return;
    // Only http and https links are opened. Other schemes are logged with a different prefix and
    // go no further.
    const bool web = IsWebLink(url.Get());
    Ref<vantor::StringBuilder> line = vantor::StringBuilder::New();
    line->AppendUtf8(web ? texts::kPopupLinkLogPrefix : texts::kPopupLinkRefused)->Append(url.Get());
    ke::Debug::Log(line->ToManagedString());
    if (web)
        ke::Application::OpenURL(url.Get());
}

bool PopupWindow::IsWebLink(ManagedString* link)
{
    return StartsWithAscii(link, "http://") || StartsWithAscii(link, "https://");
}

void PopupWindow::SetTitle(ManagedString* title)
{
    if (ke::Object::Exists(titleLabel.Get()))
        titleLabel->SetText(title);
}

// Kind 0 is the info icon and 1 the warning icon. For other kinds the sprite stays as it was.
void PopupWindow::SetIcon(int32_t iconKind)
{
    if (!ke::Object::Exists(iconSprite.Get()))
        return;
    if (iconKind == 0)
        iconSprite->SetSpriteName(vantor::StringNew(texts::kPopupIconInfo));
    else if (iconKind == 1)
        iconSprite->SetSpriteName(vantor::StringNew(texts::kPopupIconWarning));
}

// Writes the text, with the line-break marker used in the game's texts turned into real line
// breaks, and fits the window to it when resize is set. An empty text clears the label and
// returns, leaving height, collider and layout untouched.
void PopupWindow::SetMessage(ManagedString* text, bool resize)
{
    Ref<ManagedString> held(text);
    if (!ke::Object::Exists(messageLabel.Get()))
        return;
    if (vantor::StringLength(text) == 0)
    {
        messageLabel->SetText(vantor::StringEmpty());
        return;
    }
    Ref<ManagedString> shown(
        vantor::StringReplace(text, vantor::StringNew(texts::kPopupLineBreak), vantor::StringNew("\n")));
    messageLabel->SetText(shown.Get());
    Ref<ke::Collider> collider(
        Ref<ke::GameObject>(messageLabel->GetGameObject())->GetComponent<ke::Collider>());
    // The collider is what lets the message be tapped for links; OpenAmounts may have switched it
    // off, so it is restored here.
    if (collider.Get() != nullptr)
        collider->set_enabled(true);
    if (resize && ke::Object::Exists(windowWidget.Get()))
        windowWidget->SetHeight(std::min(kMaxHeight, messageLabel->GetHeight() + kFrameHeight));
    // For these two languages the layout refresh waits until the next Update instead of running
    // right after the text is set.
    if (GameGlobals::LanguageIndex == 6 || GameGlobals::LanguageIndex == 7)
        refreshPending = true;
    else
        RefreshLayout();
}

// Chooses the button layout. A primary button alone uses the single button; with a secondary one
// the two-button row is shown and the single button hidden. With neither, the single button is
// hidden and the other two are left as they are.
void PopupWindow::SetButtons(PopupButton* primary, PopupButton* secondary)
{
    Ref<PopupButton> heldPrimary(primary);
    Ref<PopupButton> heldSecondary(secondary);
    if (primary != nullptr && secondary == nullptr)
    {
        SetObjectActive(primaryButton.Get(), false);
        SetObjectActive(secondaryButton.Get(), false);
        SetObjectActive(singleButton.Get(), true);
        if (ke::Object::Exists(singleLabel.Get()))
            singleLabel->SetText(Ref<ManagedString>(primary->GetCaption()).Get());
        // The single button shares the primary button's fields, so the same handler can answer for
        // it.
        primaryCallback = primary->callback;
        primaryRecord = primary;
        return;
    }
    if (primary != nullptr && secondary != nullptr)
    {
        if (ke::Object::Exists(primaryLabel.Get()))
            primaryLabel->SetText(Ref<ManagedString>(primary->GetCaption()).Get());
        primaryCallback = primary->callback;
        primaryRecord = primary;
        SetObjectActive(primaryButton.Get(), true);
    }
    // A lone primary has already returned above, so a secondary button is present whenever this
    // block runs.
    if (primary != nullptr || secondary != nullptr)
    {
        if (ke::Object::Exists(secondaryLabel.Get()))
            secondaryLabel->SetText(Ref<ManagedString>(secondary->GetCaption()).Get());
        secondaryCallback = secondary->callback;
        secondaryRecord = secondary;
        SetObjectActive(secondaryButton.Get(), true);
    }
    SetObjectActive(singleButton.Get(), false);
}

void PopupWindow::HideTwoButtons()
{
    SetObjectActive(primaryButton.Get(), false);
    SetObjectActive(secondaryButton.Get(), false);
}

// Anchors come first, as the scroll view is then reset against the area's new size; the message
// starts at its top again.
void PopupWindow::RefreshLayout()
{
    if (ke::Object::Exists(messageArea.Get()))
        messageArea->ResetAndUpdateAnchors();
    if (ke::Object::Exists(scrollView.Get()))
        scrollView->ResetPosition();
}

// The manager.

Ref<PopupManager> PopupManager::s_Instance;

// Made on first use and kept in the static field. It is no scene object, so it holds on to the
// popups' references itself and Ensure has to check that they still exist.
PopupManager* PopupManager::GetInstance()
{
    if (s_Instance.Get() == nullptr)
        s_Instance = vantor::New<PopupManager>();
    return s_Instance.Get();
}

// Returns the window for a popup, making the popup from its prefab when the given slot holds no
// live object. Each failure is logged with the prefab's path and gives null, and the callers then
// show nothing.
PopupWindow* PopupManager::Ensure(Ref<ke::GameObject>& instance, const char* prefabPath)
{
    if (ke::Object::Exists(instance.Get()))
        return ke::Object::Exists(window.Get()) ? window.Get() : nullptr;
    // Drops the reference to an object that no longer exists before a new one is made.
    instance = nullptr;
    Ref<ke::Object> prefab(ke::Resources::Load(vantor::StringNew(prefabPath)));
    if (!ke::Object::Exists(prefab.Get()))
    {
        LogPopupError("the popup prefab is missing", prefabPath);
        return nullptr;
    }
    if (vantor::As<ke::GameObject>(prefab.Get()) == nullptr)
    {
        LogPopupError("the popup prefab is not a game object", prefabPath);
        return nullptr;
    }
    // The UI root is looked up before the prefab is instantiated, so a scene without one does not
    // end up with a loose popup object.
    Ref<ke::GameObject> root(ke::GameObject::Find(vantor::StringNew(texts::kUiRootName)));
    if (!ke::Object::Exists(root.Get()))
    {
        LogPopupError("the scene has no UI root for the popup", prefabPath);
        return nullptr;
    }
    Ref<ke::GameObject> made(vantor::As<ke::GameObject>(ke::Object::Instantiate(prefab.Get())));
    if (made.Get() == nullptr)
    {
        LogPopupError("the popup prefab did not make a game object", prefabPath);
        return nullptr;
    }
    Ref<ke::Transform> transform(made->get_transform());
    transform->set_parent(Ref<ke::Transform>(root->get_transform()).Get());
    transform->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
    // Stored before the window is looked up. A prefab without a window is therefore made and
    // logged once; while that object exists, later calls take the early return.
    instance = made;
    window = made->GetComponentInSelfOrChildren<PopupWindow>();
    if (window.Get() == nullptr)
    {
        // The first search may pass over inactive objects, so a second one includes them for a
        // prefab whose window is stored switched off.
        Ref<vantor::ArrayOf<Ref<PopupWindow>>> all(made->GetComponentsInSelfOrChildren<PopupWindow>(true));
        if (all.Get() != nullptr && all->Length() > 0)
            window = (*all)[0];
    }
    if (window.Get() == nullptr)
    {
        LogPopupError("the popup prefab has no popup window", prefabPath);
        return nullptr;
    }
    return window.Get();
}

// Messages and amounts share the standard popup, so one can replace the other in the same window
// by the swap.
void PopupManager::Show(ManagedString* title, int32_t iconKind, ManagedString* message, PopupButton* primary,
                        PopupButton* secondary)
{
    Ref<ManagedString> heldTitle(title);
    Ref<ManagedString> heldMessage(message);
    Ref<PopupButton> heldPrimary(primary);
    Ref<PopupButton> heldSecondary(secondary);
    Ref<PopupWindow> target(Ensure(standardPopup, texts::kStandardPopupPrefab));
    if (target.Get() != nullptr)
        target->Open(title, iconKind, message, primary, secondary);
}

void PopupManager::ShowSingle(ManagedString* title, int32_t iconKind, ManagedString* message,
                              PopupButton* primary)
{
    Show(title, iconKind, message, primary, nullptr);
}

void PopupManager::ShowAmounts(ManagedString* title, int32_t amount1, int32_t amount2,
                               vantor::Action* primary, vantor::Action* secondary, vantor::Action* confirm)
{
    Ref<ManagedString> heldTitle(title);
    Ref<vantor::Action> heldPrimary(primary);
    Ref<vantor::Action> heldSecondary(secondary);
    Ref<vantor::Action> heldConfirm(confirm);
    Ref<PopupWindow> target(Ensure(standardPopup, texts::kStandardPopupPrefab));
    if (target.Get() != nullptr)
        target->OpenAmounts(title, amount1, amount2, primary, secondary, confirm);
}

void PopupManager::ShowPages(PageList* pages, vantor::Action* finished)
{
    Ref<PageList> heldPages(pages);
    Ref<vantor::Action> heldFinished(finished);
    Ref<PopupWindow> target(Ensure(pagePopup, texts::kPagePopupPrefab));
    if (target.Get() != nullptr)
        target->OpenPages(pages, finished);
}

void PopupManager::ShowChoice(ManagedString* title, PopupButton* first, PopupButton* second,
                              vantor::Action* close)
{
    Ref<ManagedString> heldTitle(title);
    Ref<PopupButton> heldFirst(first);
    Ref<PopupButton> heldSecond(second);
    Ref<vantor::Action> heldClose(close);
    // Pages and choices have their own prefabs and slots, so the standard popup's object is not
    // reused for them.
    Ref<PopupWindow> target(Ensure(choicePopup, texts::kChoicePopupPrefab));
    if (target.Get() != nullptr)
        target->OpenChoice(title, first, second, close);
}

// The window made last, or null once its object is gone; the reference alone may outlast the
// popup.
PopupWindow* PopupManager::LiveWindow()
{
    return ke::Object::Exists(window.Get()) ? window.Get() : nullptr;
}

// Does nothing when no popup is up, so callers need not check first.
void PopupManager::Hide()
{
    Ref<PopupWindow> live(LiveWindow());
    if (live.Get() != nullptr)
        live->Close(nullptr);
}

// The callback runs in both cases: after the backdrop has faded when a popup is up, or at once
// when there is none. Code that continues from it does not depend on whether a popup was showing.
void PopupManager::HideThen(vantor::Action* callback)
{
    Ref<vantor::Action> held(callback);
    Ref<PopupWindow> live(LiveWindow());
    if (live.Get() != nullptr)
        live->Close(held.Get());
    else
        RunIfSet(held.Get());
}

namespace
{
// The constructor the runtime calls for a new button; it fills the same two fields as
// PopupButton::New.
void PopupButton_ctor(PopupButton* self, vantor::Action* callback, int32_t kind, const Method*)
{
    Ref<PopupButton> button(self);
    button->callback = callback;
    button->kind = kind;
}

ManagedString* PopupButton_GetCaption(PopupButton* self, const Method*)
{
    return Ref<PopupButton>(self)->GetCaption();
}

void PopupAmountPanel_ctor(PopupAmountPanel* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}

void PopupAmountPanel_SetAmount1(PopupAmountPanel* self, ManagedString* text, const Method*)
{
    Ref<PopupAmountPanel>(self)->SetAmount1(text);
}

void PopupAmountPanel_SetAmount2(PopupAmountPanel* self, ManagedString* text, const Method*)
{
    Ref<PopupAmountPanel>(self)->SetAmount2(text);
}

ManagedString* PopupAmountPanel_GetAmount1Text(PopupAmountPanel* self, const Method*)
{
    return Ref<PopupAmountPanel>(self)->GetAmount1Text();
}

ManagedString* PopupAmountPanel_GetAmount2Text(PopupAmountPanel* self, const Method*)
{
    return Ref<PopupAmountPanel>(self)->GetAmount2Text();
}

void PopupAmountPanel_OnPrimary(PopupAmountPanel* self, const Method*)
{
    Ref<PopupAmountPanel>(self)->OnPrimary();
}

void PopupAmountPanel_OnSecondary(PopupAmountPanel* self, const Method*)
{
    Ref<PopupAmountPanel>(self)->OnSecondary();
}

void PopupAmountPanel_OnConfirm(PopupAmountPanel* self, const Method*)
{
    Ref<PopupAmountPanel>(self)->OnConfirm();
}

// The managed entry points of the window and manager follow. Each wraps the raw object in a
// reference and forwards its arguments, so changes in behaviour belong in the methods above.
void PopupWindow_ctor(PopupWindow* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}

void PopupWindow_Start(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->Start();
}

void PopupWindow_Update(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->Update();
}

void PopupWindow_CloseNoCallback(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->CloseNoCallback();
}

void PopupWindow_OnPrimaryButton(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->OnPrimaryButton();
}

void PopupWindow_OnSecondaryButton(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->OnSecondaryButton();
}

void PopupWindow_OnCloseButton(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->OnCloseButton();
}

void PopupWindow_OnNextPage(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->OnNextPage();
}

void PopupWindow_OnMessageClicked(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->OnMessageClicked();
}

void PopupWindow_HideTwoButtons(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->HideTwoButtons();
}

void PopupWindow_RefreshLayout(PopupWindow* self, const Method*)
{
    Ref<PopupWindow>(self)->RefreshLayout();
}

void PopupWindow_Open(PopupWindow* self, ManagedString* title, int32_t iconKind, ManagedString* message,
                      PopupButton* primary, PopupButton* secondary, const Method*)
{
    Ref<PopupWindow>(self)->Open(title, iconKind, message, primary, secondary);
}

void PopupWindow_OpenUntitled(PopupWindow* self, int32_t iconKind, ManagedString* message,
                              PopupButton* primary, PopupButton* secondary, const Method*)
{
    Ref<PopupWindow>(self)->OpenUntitled(iconKind, message, primary, secondary);
}

void PopupWindow_OpenUntitledSingle(PopupWindow* self, int32_t iconKind, ManagedString* message,
                                    PopupButton* primary, const Method*)
{
    Ref<PopupWindow>(self)->OpenUntitledSingle(iconKind, message, primary);
}

void PopupWindow_OpenAmounts(PopupWindow* self, ManagedString* title, int32_t amount1, int32_t amount2,
                             vantor::Action* primary, vantor::Action* secondary, vantor::Action* confirm,
                             const Method*)
{
    Ref<PopupWindow>(self)->OpenAmounts(title, amount1, amount2, primary, secondary, confirm);
}

void PopupWindow_OpenPages(PopupWindow* self, PageList* pageTexts, vantor::Action* finished, const Method*)
{
    Ref<PopupWindow>(self)->OpenPages(pageTexts, finished);
}

void PopupWindow_OpenChoice(PopupWindow* self, ManagedString* title, PopupButton* first, PopupButton* second,
                            vantor::Action* close, const Method*)
{
    Ref<PopupWindow>(self)->OpenChoice(title, first, second, close);
}

void PopupWindow_Close(PopupWindow* self, vantor::Action* afterClose, const Method*)
{
    Ref<PopupWindow>(self)->Close(afterClose);
}

void PopupWindow_SetTitle(PopupWindow* self, ManagedString* title, const Method*)
{
    Ref<PopupWindow>(self)->SetTitle(title);
}

void PopupWindow_SetIcon(PopupWindow* self, int32_t iconKind, const Method*)
{
    Ref<PopupWindow>(self)->SetIcon(iconKind);
}

void PopupWindow_SetMessage(PopupWindow* self, ManagedString* text, bool resize, const Method*)
{
    Ref<PopupWindow>(self)->SetMessage(text, resize);
}

void PopupWindow_SetMessageAndResize(PopupWindow* self, ManagedString* text, const Method*)
{
    Ref<PopupWindow>(self)->SetMessageAndResize(text);
}

void PopupWindow_SetButtons(PopupWindow* self, PopupButton* primary, PopupButton* secondary, const Method*)
{
    Ref<PopupWindow>(self)->SetButtons(primary, secondary);
}

void PopupWindow_SetSingleButton(PopupWindow* self, PopupButton* primary, const Method*)
{
    Ref<PopupWindow>(self)->SetSingleButton(primary);
}

// Static, so the first argument is unused and the call goes to the class.
void PopupWindow_PlayButtonSound(void*, int32_t kind, const Method*)
{
    PopupWindow::PlayButtonSound(kind);
}

// Nothing to set up: the popup slots are filled by Ensure as they are needed.
void PopupManager_ctor(PopupManager*, const Method*) {}

PopupManager* PopupManager_GetInstance(void*, const Method*)
{
    return PopupManager::GetInstance();
}

void PopupManager_Show(PopupManager* self, ManagedString* title, int32_t iconKind, ManagedString* message,
                       PopupButton* primary, PopupButton* secondary, const Method*)
{
    Ref<PopupManager>(self)->Show(title, iconKind, message, primary, secondary);
}

void PopupManager_ShowSingle(PopupManager* self, ManagedString* title, int32_t iconKind,
                             ManagedString* message, PopupButton* primary, const Method*)
{
    Ref<PopupManager>(self)->ShowSingle(title, iconKind, message, primary);
}

void PopupManager_ShowAmounts(PopupManager* self, ManagedString* title, int32_t amount1, int32_t amount2,
                              vantor::Action* primary, vantor::Action* secondary, vantor::Action* confirm,
                              const Method*)
{
    Ref<PopupManager>(self)->ShowAmounts(title, amount1, amount2, primary, secondary, confirm);
}

void PopupManager_ShowPages(PopupManager* self, PageList* pages, vantor::Action* finished, const Method*)
{
    Ref<PopupManager>(self)->ShowPages(pages, finished);
}

void PopupManager_ShowChoice(PopupManager* self, ManagedString* title, PopupButton* first,
                             PopupButton* second, vantor::Action* close, const Method*)
{
    Ref<PopupManager>(self)->ShowChoice(title, first, second, close);
}

void PopupManager_Hide(PopupManager* self, const Method*)
{
    Ref<PopupManager>(self)->Hide();
}

void PopupManager_HideThen(PopupManager* self, vantor::Action* callback, const Method*)
{
    Ref<PopupManager>(self)->HideThen(callback);
}
} // namespace

using vantor::kFieldPrivate;
using vantor::kFieldPublic;
using vantor::kTypePublic;

// Registers the four classes with the runtime. Each method's name is tied to an adapter with the
// matching parameter list, so a changed signature has to be changed in the adapter as well. Static
// methods use their own macro.
VANTOR_CLASS_BEGIN(PopupButton, "", "PopupButton", vantor::Object, kTypePublic)
VANTOR_FIELD(callback, kFieldPublic)
VANTOR_FIELD(kind, kFieldPublic)
VANTOR_METHOD(".ctor", &PopupButton_ctor)
VANTOR_METHOD("GetCaption", &PopupButton_GetCaption)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PopupAmountPanel, "", "PopupAmountPanel", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(primaryCallback, kFieldPublic)
VANTOR_FIELD(secondaryCallback, kFieldPublic)
VANTOR_FIELD(confirmCallback, kFieldPublic)
VANTOR_FIELD(amount1Label, kFieldPublic)
VANTOR_FIELD(amount2Label, kFieldPublic)
VANTOR_METHOD(".ctor", &PopupAmountPanel_ctor)
VANTOR_METHOD("SetAmount1", &PopupAmountPanel_SetAmount1)
VANTOR_METHOD("SetAmount2", &PopupAmountPanel_SetAmount2)
VANTOR_METHOD("GetAmount1Text", &PopupAmountPanel_GetAmount1Text)
VANTOR_METHOD("GetAmount2Text", &PopupAmountPanel_GetAmount2Text)
VANTOR_METHOD("OnPrimary", &PopupAmountPanel_OnPrimary)
VANTOR_METHOD("OnSecondary", &PopupAmountPanel_OnSecondary)
VANTOR_METHOD("OnConfirm", &PopupAmountPanel_OnConfirm)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PopupWindow, "", "PopupWindow", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(windowRoot, kFieldPublic)
VANTOR_FIELD(windowWidget, kFieldPublic)
VANTOR_FIELD(iconSprite, kFieldPublic)
VANTOR_FIELD(messageLabel, kFieldPublic)
VANTOR_FIELD(primaryLabel, kFieldPublic)
VANTOR_FIELD(secondaryLabel, kFieldPublic)
VANTOR_FIELD(singleLabel, kFieldPublic)
VANTOR_FIELD(secondaryButton, kFieldPublic)
VANTOR_FIELD(primaryButton, kFieldPublic)
VANTOR_FIELD(singleButton, kFieldPublic)
VANTOR_FIELD(backdrop, kFieldPublic)
VANTOR_FIELD(scaleTween, kFieldPublic)
VANTOR_FIELD(amountPanel, kFieldPublic)
VANTOR_FIELD(scrollView, kFieldPublic)
VANTOR_FIELD(messageArea, kFieldPublic)
VANTOR_FIELD(titleLabel, kFieldPublic)
VANTOR_FIELD(secondaryCallback, kFieldPrivate)
VANTOR_FIELD(primaryCallback, kFieldPrivate)
VANTOR_FIELD(closeCallback, kFieldPrivate)
VANTOR_FIELD(afterCloseCallback, kFieldPrivate)
VANTOR_FIELD(pagesFinishedCallback, kFieldPrivate)
VANTOR_FIELD(answered, kFieldPrivate)
VANTOR_FIELD(homePosition, kFieldPrivate)
VANTOR_FIELD(targetPosition, kFieldPrivate)
VANTOR_FIELD(leaving, kFieldPrivate)
VANTOR_FIELD(pages, kFieldPrivate)
VANTOR_FIELD(pageIndex, kFieldPrivate)
VANTOR_FIELD(secondaryRecord, kFieldPrivate)
VANTOR_FIELD(primaryRecord, kFieldPrivate)
VANTOR_FIELD(pendingSecondary, kFieldPrivate)
VANTOR_FIELD(pendingPrimary, kFieldPrivate)
VANTOR_FIELD(pendingIconKind, kFieldPrivate)
VANTOR_FIELD(pendingTitle, kFieldPrivate)
VANTOR_FIELD(pendingMessage, kFieldPrivate)
VANTOR_FIELD(pendingHeight, kFieldPrivate)
VANTOR_FIELD(pendingAmount1, kFieldPrivate)
VANTOR_FIELD(pendingAmount2, kFieldPrivate)
VANTOR_FIELD(pendingAmountPrimary, kFieldPrivate)
VANTOR_FIELD(pendingAmountSecondary, kFieldPrivate)
VANTOR_FIELD(pendingConfirm, kFieldPrivate)
VANTOR_FIELD(amountPrimary, kFieldPrivate)
VANTOR_FIELD(amountSecondary, kFieldPrivate)
VANTOR_FIELD(refreshPending, kFieldPrivate)
VANTOR_METHOD(".ctor", &PopupWindow_ctor)
VANTOR_METHOD("Start", &PopupWindow_Start)
VANTOR_METHOD("Update", &PopupWindow_Update)
VANTOR_METHOD("Open", &PopupWindow_Open)
VANTOR_METHOD("OpenUntitled", &PopupWindow_OpenUntitled)
VANTOR_METHOD("OpenUntitledSingle", &PopupWindow_OpenUntitledSingle)
VANTOR_METHOD("OpenAmounts", &PopupWindow_OpenAmounts)
VANTOR_METHOD("OpenPages", &PopupWindow_OpenPages)
VANTOR_METHOD("OpenChoice", &PopupWindow_OpenChoice)
VANTOR_METHOD("Close", &PopupWindow_Close)
VANTOR_METHOD("CloseNoCallback", &PopupWindow_CloseNoCallback)
VANTOR_METHOD("OnBackdropShown", &PopupWindow_OnBackdropShown)
VANTOR_METHOD("OnBackdropHidden", &PopupWindow_OnBackdropHidden)
VANTOR_METHOD("OnShrinkFinished", &PopupWindow_OnShrinkFinished)
VANTOR_METHOD("OnGrowFinished", &PopupWindow_OnGrowFinished)
VANTOR_METHOD("OnAmountPrimary", &PopupWindow_OnAmountPrimary)
VANTOR_METHOD("OnAmountSecondary", &PopupWindow_OnAmountSecondary)
VANTOR_METHOD("OnAmountClosurePrimary", &PopupWindow_OnAmountClosurePrimary)
VANTOR_METHOD("OnAmountClosureSecondary", &PopupWindow_OnAmountClosureSecondary)
VANTOR_METHOD("OnPrimaryButton", &PopupWindow_OnPrimaryButton)
VANTOR_METHOD("OnSecondaryButton", &PopupWindow_OnSecondaryButton)
VANTOR_METHOD("OnCloseButton", &PopupWindow_OnCloseButton)
VANTOR_METHOD("OnNextPage", &PopupWindow_OnNextPage)
VANTOR_METHOD("OnMessageClicked", &PopupWindow_OnMessageClicked)
VANTOR_METHOD("SetTitle", &PopupWindow_SetTitle)
VANTOR_METHOD("SetIcon", &PopupWindow_SetIcon)
VANTOR_METHOD("SetMessage", &PopupWindow_SetMessage)
VANTOR_METHOD("SetMessageAndResize", &PopupWindow_SetMessageAndResize)
VANTOR_METHOD("SetButtons", &PopupWindow_SetButtons)
VANTOR_METHOD("SetSingleButton", &PopupWindow_SetSingleButton)
VANTOR_METHOD("HideTwoButtons", &PopupWindow_HideTwoButtons)
VANTOR_METHOD("RefreshLayout", &PopupWindow_RefreshLayout)
VANTOR_STATIC_METHOD("PlayButtonSound", &PopupWindow_PlayButtonSound)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PopupManager, "", "PopupManager", vantor::Object, kTypePublic)
VANTOR_FIELD(standardPopup, kFieldPrivate)
VANTOR_FIELD(pagePopup, kFieldPrivate)
VANTOR_FIELD(choicePopup, kFieldPrivate)
VANTOR_FIELD(window, kFieldPublic)
VANTOR_STATIC_FIELD(s_Instance, kFieldPrivate)
VANTOR_METHOD(".ctor", &PopupManager_ctor)
VANTOR_STATIC_METHOD("GetInstance", &PopupManager_GetInstance)
VANTOR_METHOD("Show", &PopupManager_Show)
VANTOR_METHOD("ShowSingle", &PopupManager_ShowSingle)
VANTOR_METHOD("ShowAmounts", &PopupManager_ShowAmounts)
VANTOR_METHOD("ShowPages", &PopupManager_ShowPages)
VANTOR_METHOD("ShowChoice", &PopupManager_ShowChoice)
VANTOR_METHOD("Hide", &PopupManager_Hide)
VANTOR_METHOD("HideThen", &PopupManager_HideThen)
VANTOR_CLASS_END()
} // namespace game
