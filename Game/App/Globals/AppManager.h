#pragma once

// The application manager: a persistent behaviour that turns the Back key (key 27, which the host's
// Escape key reports too) into a two-button quit prompt and freezes the game while the prompt is up.
// The first press saves the time scale and the interface volume; later presses while the prompt is open
// open it again and keep what was saved first, so Resume restores the state from before the first press.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct AppManager : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(AppManager);

    static constexpr int32_t kBackKey = 27;
    static constexpr float kNothingSaved = -1.0f;
    static constexpr float kPromptTimeScale = 0.0001f;
    static constexpr float kQuitFadeSeconds = 1.0f;

    float SavedTimeScale;   // -1: nothing saved
    float SavedSoundVolume; // -1: nothing saved

    // The quit button's callback, made once.
    static vantor::Ref<vantor::Action> s_QuitCallback;

    void Awake();
    void Update();
    // The quit button: the popup closed, the screen faded out over a second, then QuitApplication.
    static void OnQuitChosen();
    static void QuitApplication();
    // The resume button: the popup closed, then Resume.
    void OnResumeChosen();
    // The saved time scale and interface volume back; both saved fields -1 again.
    void Resume();
};
} // namespace game
