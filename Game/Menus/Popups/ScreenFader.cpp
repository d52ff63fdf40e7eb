/*
 * Passes fade requests to the UiFader on an overlay that is placed under the scene's UI root.
 * Callers take the one shared object from GetInstance; a request to fade, set or hide first goes
 * through EnsureOverlay, which reuses the live overlay or builds a new one, and is dropped when
 * that fails. The shared object outlives scenes while the overlay does not, so the stored
 * references can point at destroyed objects and are tested with Object::Exists before use. The
 * functions at the end adapt the methods to the class table.
 */
#include "Game/Menus/Popups/ScreenFader.h"

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

// Empty until GetInstance first runs; nothing here clears it, so the same object serves one scene
// after another.
Ref<ScreenFader> ScreenFader::s_Instance;

ScreenFader* ScreenFader::GetInstance()
{
    if (s_Instance.Get() == nullptr)
        s_Instance = vantor::New<ScreenFader>();
    return s_Instance.Get();
}

namespace
{
// The prefab's name ends the line for every failure, even when the UI root is what was not found.
void LogOverlayError(const char* what)
{
    Ref<vantor::StringBuilder> line = vantor::StringBuilder::New();
    line->AppendUtf8("ScreenFader: ")
        ->AppendUtf8(what)
        ->AppendUtf8(" (")
        ->AppendUtf8(texts::kScreenFaderOverlayPrefab)
        ->AppendUtf8(")");
    ke::Debug::LogError(line->ToManagedString());
}
} // namespace

bool ScreenFader::EnsureOverlay()
{
    // An overlay that exists without a fader gives false with no new search or second instance; a
    // new one is made only after the old one is gone.
    if (ke::Object::Exists(overlay.Get()))
        return ke::Object::Exists(fader.Get());
    // Both references are dropped first, so a failure below cannot leave the fader of a destroyed
    // overlay behind.
    overlay = nullptr;
    fader = nullptr;
    Ref<ke::Object> prefab(ke::Resources::Load(vantor::StringNew(texts::kScreenFaderOverlayPrefab)));
    if (!ke::Object::Exists(prefab.Get()))
    {
        LogOverlayError("the overlay prefab is missing");
        return false;
    }
    if (vantor::As<ke::GameObject>(prefab.Get()) == nullptr)
    {
        LogOverlayError("the overlay prefab is not a game object");
        return false;
    }
    // The root is looked up before instantiating, so a scene without one does not end up with a
    // stray overlay.
    Ref<ke::GameObject> root(ke::GameObject::Find(vantor::StringNew(texts::kUiRootName)));
    if (!ke::Object::Exists(root.Get()))
    {
        LogOverlayError("the scene has no UI root for the overlay");
        return false;
    }
    Ref<ke::GameObject> instance(vantor::As<ke::GameObject>(ke::Object::Instantiate(prefab.Get())));
    if (instance.Get() == nullptr)
    {
        LogOverlayError("the overlay prefab did not make a game object");
        return false;
    }
    Ref<ke::Transform> transform(instance->get_transform());
    transform->set_parent(Ref<ke::Transform>(root->get_transform()).Get());
    // Set after the parent, so the overlay ends at local scale 1 whatever attaching did to it.
    transform->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
    overlay = instance;
    // The first fader of the overlay, also on an inactive part of it (a cleared overlay is inactive).
    Ref<vantor::ArrayOf<Ref<UiFader>>> faders(instance->GetComponentsInSelfOrChildren<UiFader>(true));
    if (faders.Get() != nullptr && faders->Length() > 0)
        fader = (*faders)[0];
    if (fader.Get() == nullptr)
    {
        LogOverlayError("the overlay has no widget fader");
        return false;
    }
    return true;
}

void ScreenFader::FadeOutThen(vantor::Action* callback, float seconds)
{
    // Holds the callback while EnsureOverlay allocates strings and objects, until the fader has
    // stored it. Without an overlay the callback is not run.
    Ref<vantor::Action> held(callback);
    if (EnsureOverlay())
        fader->FadeIn(held.Get(), seconds);
}

void ScreenFader::FadeInThen(vantor::Action* callback, float seconds)
{
    FadeInAfterThen(callback, seconds, 0.0f);
}

void ScreenFader::FadeInAfterThen(vantor::Action* callback, float seconds, float delaySeconds)
{
    Ref<vantor::Action> held(callback);
    if (EnsureOverlay())
        fader->FadeOut(held.Get(), seconds, delaySeconds);
}

// A NaN alpha is turned away in UiFader::FadeFrom, which then stops the running fade and does not
// run this callback.
void ScreenFader::FadeToThen(vantor::Action* callback, float alpha, float seconds)
{
    Ref<vantor::Action> held(callback);
    if (EnsureOverlay())
        fader->FadeFrom(held.Get(), alpha, seconds);
}

void ScreenFader::SetOpacity(float alpha)
{
    if (EnsureOverlay())
        fader->SetAlpha(alpha);
}

void ScreenFader::HideNow()
{
    if (EnsureOverlay())
        fader->HideNow();
}

float ScreenFader::GetOpacity()
{
    if (!ke::Object::Exists(overlay.Get()) || !ke::Object::Exists(fader.Get()))
    {
        LogOverlayError("there is no overlay to read the opacity of");
        return 0.0f;
    }
    return fader->GetAlpha();
}

namespace
{
// Adapters in the form the class table takes, with the object first and an unused Method last.
// Each instance adapter holds self in a Ref, because the method it calls may allocate.
ScreenFader* ScreenFader_GetInstance(void*, const Method*)
{
    return ScreenFader::GetInstance();
}
void ScreenFader_FadeOutThen(ScreenFader* self, vantor::Action* callback, float seconds, const Method*)
{
    Ref<ScreenFader>(self)->FadeOutThen(callback, seconds);
}
void ScreenFader_FadeInThen(ScreenFader* self, vantor::Action* callback, float seconds, const Method*)
{
    Ref<ScreenFader>(self)->FadeInThen(callback, seconds);
}
void ScreenFader_FadeInAfterThen(ScreenFader* self, vantor::Action* callback, float seconds,
                                 float delaySeconds, const Method*)
{
    Ref<ScreenFader>(self)->FadeInAfterThen(callback, seconds, delaySeconds);
}
void ScreenFader_FadeToThen(ScreenFader* self, vantor::Action* callback, float alpha, float seconds,
                            const Method*)
{
    Ref<ScreenFader>(self)->FadeToThen(callback, alpha, seconds);
}
void ScreenFader_SetOpacity(ScreenFader* self, float alpha, const Method*)
{
    Ref<ScreenFader>(self)->SetOpacity(alpha);
}
void ScreenFader_HideNow(ScreenFader* self, const Method*)
{
    Ref<ScreenFader>(self)->HideNow();
}
float ScreenFader_GetOpacity(ScreenFader* self, const Method*)
{
    return Ref<ScreenFader>(self)->GetOpacity();
}
} // namespace

// The quoted names are separate from the C++ names, so a renamed method needs its entry looked at
// too. The shorthands without a callback are not registered.
VANTOR_CLASS_BEGIN(ScreenFader, "", "ScreenFader", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(overlay, vantor::kFieldPrivate)
VANTOR_FIELD(fader, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_Instance, vantor::kFieldPrivate)
VANTOR_STATIC_METHOD("GetInstance", &ScreenFader_GetInstance)
VANTOR_METHOD("FadeOutThen", &ScreenFader_FadeOutThen)
VANTOR_METHOD("FadeInThen", &ScreenFader_FadeInThen)
VANTOR_METHOD("FadeInAfterThen", &ScreenFader_FadeInAfterThen)
VANTOR_METHOD("FadeToThen", &ScreenFader_FadeToThen)
VANTOR_METHOD("SetOpacity", &ScreenFader_SetOpacity)
VANTOR_METHOD("HideNow", &ScreenFader_HideNow)
VANTOR_METHOD("GetOpacity", &ScreenFader_GetOpacity)
VANTOR_CLASS_END()
} // namespace game
