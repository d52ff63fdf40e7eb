#pragma once

// The blocking busy overlay of web requests: a persistent prefab instance under the UI root whose widget
// fader and kit tween run while a request waits. ShowThen fades it in from 0.7 (the callback runs when the
// fade reaches full alpha: the request leaves then); HideThen plays the tween back and fades it out. Fades
// run on real time (the fader's rule), so a slowed game does not slow the overlay. A missing fader or
// tween raises System.NullReferenceException in the caller; a missing prefab the instantiation's
// System.ArgumentException. Main thread only.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct UiFader;

struct LoadingOverlay : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(LoadingOverlay);

    static constexpr float kTweenSeconds = 1.0f;
    static constexpr float kShowFromAlpha = 0.7f;
    static constexpr float kFadeSeconds = 1.0f;

    vantor::Ref<UiFader> Fader;
    vantor::Ref<uikit::UITween> Tween;
    vantor::Ref<vantor::Action> OnShown;
    vantor::Ref<vantor::Action> OnHidden;

    static vantor::Ref<LoadingOverlay> Instance;

    // Instance when alive, else the prefab's copy placed under the UI root at scale 1 and position 0.
    static LoadingOverlay* GetInstance();
    static void SetInstance(LoadingOverlay* overlay);

    void Awake();
    void ShowThen(vantor::Action* callback);
    void HideThen(vantor::Action* callback);
    void Hide() { HideThen(nullptr); }
    // Hide on the live overlay; none alive (a scene without the UI root or the prefab): nothing to hide, and
    // the reply that asked for it is still handled.
    static void HideIfAlive();
    void NotifyShown();
    void NotifyHidden();
};
} // namespace game
