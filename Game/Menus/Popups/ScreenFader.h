#pragma once

// The screen fader: the full-screen overlay behind every scene change. One plain object for the life of
// the process owns the scene's instance of the overlay prefab (under the scene's UI root) and drives the
// overlay's widget fader. Fading "out" makes the overlay opaque (the screen goes dark), fading "in" makes
// it transparent (the scene shows, the overlay is deactivated): FadeOutThen is the fader's FadeIn and
// FadeInThen its FadeOut. The overlay dies with its scene; the next call makes it again from the prefab,
// at the prefab's own opacity. A missing prefab, a prefab that is not a game object or a scene without
// the UI root logs one error line per call and fades nothing; the next call tries again.

#include "Game/Menus/Popups/UiFader.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct ScreenFader : vantor::Object
{
    VANTOR_DECLARE_CLASS(ScreenFader);

    vantor::Ref<kavraengine::GameObject> overlay;
    vantor::Ref<UiFader> fader;

    static vantor::Ref<ScreenFader> s_Instance;

    // The singleton, made empty on the first call.
    static ScreenFader* GetInstance();
    // Makes the overlay when there is none (or it was destroyed with its scene); true when it has a fader.
    bool EnsureOverlay();

    // The overlay goes opaque; the callback (may be null) runs when it is.
    void FadeOutThen(vantor::Action* callback, float seconds);
    void FadeOut(float seconds) { FadeOutThen(nullptr, seconds); }
    // The overlay clears and is deactivated, then the callback runs.
    void FadeInThen(vantor::Action* callback, float seconds);
    void FadeIn(float seconds) { FadeInThen(nullptr, seconds); }
    // As FadeInThen after the overlay kept its opacity for `delaySeconds`.
    void FadeInAfterThen(vantor::Action* callback, float seconds, float delaySeconds);
    void FadeInAfter(float seconds, float delaySeconds) { FadeInAfterThen(nullptr, seconds, delaySeconds); }
    // From the current opacity toward `alpha`.
    void FadeToThen(vantor::Action* callback, float alpha, float seconds);
    void FadeTo(float alpha, float seconds) { FadeToThen(nullptr, alpha, seconds); }
    // At once, stopping any fade.
    void SetOpacity(float alpha);
    void HideNow();
    // The overlay's opacity; never makes the overlay (0 and an error line while there is none).
    float GetOpacity();
};
} // namespace game
