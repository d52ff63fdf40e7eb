#pragma once

// The control strip of a replayed race: a progress bar that follows and scrubs the replay, play and
// pause controls that freeze it through the time scale, and buttons that record the replay as a gameplay
// video with the host's video client and open its sharing screen. It listens to the replay recorder's
// playback-finished event and to the race HUD's pause and resume buttons. Main thread only; a missing
// scene object raises the runtime's null-reference exception.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct ReplayControls : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ReplayControls);

    static constexpr int32_t kMaximumRecordingMinutes = 8;

    static vantor::Ref<ReplayControls> instance; // set in Awake

    vantor::Ref<uikit::UIProgressBar> progressBar; // replay position 0..1
    vantor::Ref<kavraengine::GameObject> playControl;  // shown while frozen
    vantor::Ref<kavraengine::GameObject> pauseControl; // shown while the replay runs
    vantor::Ref<kavraengine::GameObject> recordButton;
    vantor::Ref<kavraengine::GameObject> stopRecordButton;
    vantor::Ref<kavraengine::GameObject> finishRecordingButton; // shown while a recording is paused
    bool dragging;
    bool frozen;

    void Awake();
    // Nothing unless the video client is supported and ready; then the record button, the 8-minute
    // limit and the recorder's and the HUD's listeners.
    void Start();
    // The bar follows the recorder's playback.
    void Update();

    float GetBarValue();
    void SetBarValue(float value);

    void OnBarPressed();
    // Seeks while dragging (a frame at or past the count, as the bar's end gives, is not sought).
    void OnBarChanged();
    void OnBarReleased();
    void PlayPressed() { Unfreeze(); }
    void PausePressed() { Freeze(); }
    void RecordPressed();
    void StopRecordPressed();
    void FinishRecordingPressed() { StopAndShare(); }
    void OnHudPause() { StopRecordPressed(); }
    void OnHudResume() { StopRecordPressed(); }
    void OnReplayFinished();

    void Freeze();
    void Unfreeze();
    void PauseRecording();
    void ResumeOrStartRecording();
    void ShowReplayStrip();
    void HideReplayStrip();
    void StopAndShare();
    // The car, track, result and game-mode texts of the race as the video's metadata.
    static void SetVideoMetadata();
};
} // namespace game
