/*
 * Keeps one overlay in a static reference, makes it from a prefab when none is alive, and runs its
 * fade and its tween together in either direction. ShowThen and HideThen store the caller's action
 * and start both animations; the end of the fade comes back through NotifyShown or NotifyHidden,
 * which run the stored action. Each direction has a single action slot, so a second call replaces
 * the action of the first.
 */
#include "Game/App/Web/LoadingOverlay.h"

#include "Game/GameTexts.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

Ref<LoadingOverlay> LoadingOverlay::Instance;

namespace
{
void LoadingOverlay_NotifyShown(LoadingOverlay* self, const Method*)
{
    Ref<LoadingOverlay>(self)->NotifyShown();
}
void LoadingOverlay_NotifyHidden(LoadingOverlay* self, const Method*)
{
    Ref<LoadingOverlay>(self)->NotifyHidden();
}
// Null is an ordinary value here: Hide passes it when nobody waits for the fade to end.
void RunIfSet(vantor::Action* callback)
{
    if (callback != nullptr)
        vantor::DelegateInvoke<void>(callback);
}
} // namespace

// Reads Instance but does not write it; a new copy registers itself when its Awake runs.
LoadingOverlay* LoadingOverlay::GetInstance()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<LoadingOverlay>());
    // Asks whether the object still exists, not just whether the reference is set, so a reference
    // left from a destroyed overlay leads to a new copy.
    if (ke::Object::Exists(Instance.Get()))
        return Instance.Get();
    Ref<ke::Object> prefab(ke::Resources::Load(vantor::StringNew(texts::kLoadingOverlayPrefab)));
    Ref<ke::GameObject> made(vantor::Cast<ke::GameObject>(ke::Object::Instantiate(prefab.Get())));
    Ref<ke::GameObject> root(ke::GameObject::Find(vantor::StringNew(texts::kUiRootName)));
    Ref<ke::Transform> transform(made->get_transform());
    // Scale and position are relative to the parent, so they are set after it; set earlier, they
    // would not be sure to hold under the UI root.
    transform->set_parent(Ref<ke::Transform>(root->get_transform()).Get());
    transform->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
    transform->set_localPosition(ke::Vector3{0.0f, 0.0f, 0.0f});
    return made->GetComponent<LoadingOverlay>();
}

void LoadingOverlay::SetInstance(LoadingOverlay* overlay)
{
    Instance = overlay;
}

// Alpha 0 and the tween at its beginning are the hidden state. Fader and Tween must already be set
// on the prefab, since both are used here.
void LoadingOverlay::Awake()
{
    SetInstance(this);
    Ref<UiFader>(Fader)->SetAlpha(0.0f);
    Ref<uikit::UITween>(Tween)->ResetToBeginning();
}

void LoadingOverlay::ShowThen(vantor::Action* callback)
{
    Ref<vantor::Action> held(callback);
    Ref<UiFader> fader = Fader;
    fader->SetAlpha(0.0f);
    // Stored before the fade starts, so NotifyShown finds the new action however soon the fade
    // ends.
    OnShown = held;
    Ref<uikit::UITween> tween = Tween;
    tween->duration = kTweenSeconds;
    tween->PlayForward();
    // Tween and fade both get 1 second and so run side by side, but only the fade reports its end.
    fader->FadeFrom(vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&LoadingOverlay_NotifyShown>()),
                    kShowFromAlpha, kFadeSeconds);
}

// OnHidden is replaced even by null, so a plain Hide drops an action that an earlier HideThen left
// waiting.
void LoadingOverlay::HideThen(vantor::Action* callback)
{
    OnHidden = callback;
    Ref<uikit::UITween> tween = Tween;
    tween->duration = kTweenSeconds;
    tween->PlayReverse();
    Ref<UiFader>(Fader)->FadeOut(
        vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&LoadingOverlay_NotifyHidden>()), kFadeSeconds);
}

// Unlike GetInstance this never instantiates, so a request to hide cannot bring an overlay into
// being.
void LoadingOverlay::HideIfAlive()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<LoadingOverlay>());
    if (ke::Object::Exists(Instance.Get()))
        Ref<LoadingOverlay>(Instance)->Hide();
}

void LoadingOverlay::NotifyShown()
{
    RunIfSet(OnShown.Get());
}

void LoadingOverlay::NotifyHidden()
{
    RunIfSet(OnHidden.Get());
}

namespace
{
void LoadingOverlay_ctor(LoadingOverlay* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
LoadingOverlay* LoadingOverlay_GetInstance(void*, const Method*)
{
    return LoadingOverlay::GetInstance();
}
void LoadingOverlay_SetInstance(void*, LoadingOverlay* overlay, const Method*)
{
    LoadingOverlay::SetInstance(overlay);
}
void LoadingOverlay_Awake(LoadingOverlay* self, const Method*)
{
    Ref<LoadingOverlay>(self)->Awake();
}
void LoadingOverlay_ShowThen(LoadingOverlay* self, vantor::Action* callback, const Method*)
{
    Ref<LoadingOverlay>(self)->ShowThen(callback);
}
void LoadingOverlay_HideThen(LoadingOverlay* self, vantor::Action* callback, const Method*)
{
    Ref<LoadingOverlay>(self)->HideThen(callback);
}
void LoadingOverlay_Hide(LoadingOverlay* self, const Method*)
{
    Ref<LoadingOverlay>(self)->Hide();
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;

// HideIfAlive has no entry in this table; the other methods are registered under their own names.
VANTOR_CLASS_BEGIN(LoadingOverlay, "", "LoadingOverlay", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(Fader, kFieldPublic)
VANTOR_FIELD(Tween, kFieldPublic)
VANTOR_FIELD(OnShown, kFieldPublic)
VANTOR_FIELD(OnHidden, kFieldPublic)
VANTOR_STATIC_FIELD(Instance, kFieldPublic)
VANTOR_METHOD(".ctor", &LoadingOverlay_ctor)
VANTOR_STATIC_METHOD("GetInstance", &LoadingOverlay_GetInstance)
VANTOR_STATIC_METHOD("SetInstance", &LoadingOverlay_SetInstance)
VANTOR_METHOD("Awake", &LoadingOverlay_Awake)
VANTOR_METHOD("ShowThen", &LoadingOverlay_ShowThen)
VANTOR_METHOD("HideThen", &LoadingOverlay_HideThen)
VANTOR_METHOD("Hide", &LoadingOverlay_Hide)
VANTOR_METHOD("NotifyShown", &LoadingOverlay_NotifyShown)
VANTOR_METHOD("NotifyHidden", &LoadingOverlay_NotifyHidden)
VANTOR_CLASS_END()
} // namespace game
