#pragma once

// The widget fader: fades the kit sprite and label on its own object, activates the object as soon as a
// fade starts and deactivates it when a fade out ends, and runs a callback when a fade reaches its target.
// Fades run on real time: each step is the engine's unscaled frame time, so a fade started while the game
// is slowed (or at a time scale of 0) still takes its nominal real-time duration. Durations are rates: the
// alpha moves by 1/duration per second, so a partial change takes part of the duration; a duration of 0 or
// less (or NaN) ends in its first step. Fading in or toward a target needs the sprite; a label-only fader
// uses SetAlpha, HideNow and FadeOut.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct UiFader : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UiFader);

    enum : int32_t
    {
        kIdle = 0,
        kFadingIn = 1,
        kFadingOut = 2,
        kFadingToTarget = 3,
    };

    // Stored, in this order.
    float duration;
    float delay;
    float delayTimer;
    float targetAlpha;
    int32_t state;
    vantor::Ref<uikit::UISprite> sprite;
    vantor::Ref<uikit::UILabel> label;
    vantor::Ref<vantor::Action> onFinished;
    // Run time: moves on at every fade start, SetAlpha and HideNow, so a step can tell that a callback
    // changed the fade.
    uint32_t m_FadeSerial;

    void Construct();
    void CacheComponents();
    float GetAlpha();
    void SetAlpha(float alpha);
    void HideNow();
    void FadeIn(vantor::Action* callback, float seconds);
    void FadeIn(float seconds) { FadeIn(nullptr, seconds); }
    void FadeOut(vantor::Action* callback, float seconds, float delaySeconds);
    void FadeOut(float seconds) { FadeOut(nullptr, seconds, 0.0f); }
    void FadeOut(float seconds, float delaySeconds) { FadeOut(nullptr, seconds, delaySeconds); }
    void FadeOut(vantor::Action* callback, float seconds) { FadeOut(callback, seconds, 0.0f); }
    void FadeFrom(vantor::Action* callback, float alpha, float seconds);
    void FadeFrom(float alpha, float seconds) { FadeFrom(nullptr, alpha, seconds); }
    void Update();

private:
    void ActivateWidgets();
    bool HasSprite(const char* operation);
    void Start(int32_t newState, vantor::Action* callback, float seconds, float target);
    // Ends the fade at `value` on `widget` (deactivating its object when asked) and runs the callback once;
    // true when the callback changed the fade.
    bool Finish(uikit::UIWidget* widget, float value, bool deactivate);
    // Steps one widget's alpha by `step` toward `target`; true when it reached it.
    bool StepToward(uikit::UIWidget* widget, float step, float target);
};
} // namespace game
