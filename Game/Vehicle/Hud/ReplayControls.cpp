/*
 * Drives the strip that plays, scrubs and records a replay. While the recorder plays, Update
 * copies its position to the bar; a press on the bar freezes the replay, and each change during
 * the drag seeks in the recorder. Freeze and Unfreeze move the play controls, time scale, effects
 * volume and recorder together, so the other handlers go through them. Recording runs from
 * RecordPressed through pauses in StopRecordPressed to StopAndShare, with the video client's own
 * state deciding between start and resume. The listeners are joined in Start, and the
 * playback-finished one is taken off when it has run.
 */
#include "Game/Vehicle/Hud/ReplayControls.h"

#include <string>

#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceResults.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Platform/VideoShare/VideoShare.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

vantor::Ref<ReplayControls> ReplayControls::instance;

namespace
{
// Adapts a parameterless member to the runtime's calling shape, so one template serves both the
// class table and the delegates. The Ref spans the whole call, and operator-> is spelled out
// because a member-pointer call needs the plain pointer.
template <void (ReplayControls::*Fn)()> void ControlsEntry(ReplayControls* self, const Method*)
{
    Ref<ReplayControls> held(self);
    (held.operator->()->*Fn)();
}
// Each call makes a new delegate on the same object and entry; Start and OnReplayFinished both
// build theirs here, so the two name the same target and method.
template <void (ReplayControls::*Fn)()> vantor::Action* ControlsAction(ReplayControls* self)
{
    return vantor::DelegateNew<vantor::Action>(self, vantor::MethodOf<&ControlsEntry<Fn>>());
}

void Log(const char* line)
{
    ke::Debug::Log(vantor::StringNew(line));
}

// The video client takes UTF-8 strings, so managed texts are converted first. A text of 5 bytes
// gets a buffer of 6, one more for the terminator, and is then cut back to 5; an empty text gives
// an empty string.
std::string Utf8Of(vantor::ManagedString* text)
{
    std::string out(vantor::StringUtf8Length(text) + 1, '\0');
    vantor::StringToUtf8(text, out.data(), out.size());
    out.resize(out.size() - 1);
    return out;
}
} // namespace

// The last strip to wake takes the instance; nothing in this class clears it.
void ReplayControls::Awake()
{
    instance = this;
}

void ReplayControls::Start()
{
    // Leaving here also skips the listeners below, so without the video client the HUD's buttons
    // and the end of playback do not reach this strip.
    if (!videoshare::IsRecordingSupported() || !videoshare::IsReadyForRecording())
        return;
    recordButton->SetActive(true);
    stopRecordButton->SetActive(false);
    videoshare::SetMaximumRecordingLength(kMaximumRecordingMinutes);
    // The recorder and the HUD are both optional here: a missing one only leaves its listeners
    // out.
    if (Ref<GhostRecorder> recorder = GhostRecorder::Instance)
        recorder->add_OnPlaybackDone(ControlsAction<&ReplayControls::OnReplayFinished>(this));
    if (Ref<RaceHud> hud = RaceHud::instance)
    {
        RaceHud::AddButtonClick(hud->pauseButton.Get(), ControlsAction<&ReplayControls::OnHudPause>(this));
        RaceHud::AddButtonClick(hud->resumeButton.Get(), ControlsAction<&ReplayControls::OnHudResume>(this));
    }
}

void ReplayControls::Update()
{
    Ref<GhostRecorder> recorder = GhostRecorder::Instance;
    if (!recorder || !recorder->Playing)
        return;
    // The casts keep this from being an integer division, which would give 0 until the end: frame
    // 150 of 600 puts the bar at 0.25.
    SetBarValue(static_cast<float>(recorder->FrameIndex) / static_cast<float>(recorder->FrameCount));
}

float ReplayControls::GetBarValue()
{
    return progressBar->GetValue();
}

void ReplayControls::SetBarValue(float value)
{
    progressBar->SetValue(value);
}

// The flag goes up before the freeze, and from then on changes of the bar count as scrubbing.
void ReplayControls::OnBarPressed()
{
    dragging = true;
    Freeze();
}

void ReplayControls::OnBarChanged()
{
    // Update moves the bar too; this check keeps a change that is not part of a drag from seeking
    // in the replay.
    if (!dragging)
        return;
    Ref<GhostRecorder> recorder(GhostRecorder::Instance);
    const int32_t frame = recorder->FrameIndexAtFraction(GetBarValue());
    // With 600 frames the last one sought is 599; a result of 600 leaves the replay where it is.
    if (frame < Ref<GhostFrame::List>(recorder->Frames)->Count())
        recorder->SeekToFrame(frame);
    // The active camera is reset and told after each change, even when the seek was skipped, so
    // that it does not carry on from the place before the jump.
    Ref<CameraDirector> director(CameraDirector::instance);
    director->ResetActiveCamera();
    director->NotifyActiveCamera();
}

void ReplayControls::OnBarReleased()
{
    dragging = false;
    // A scrub ends frozen (the press froze it): the play control resumes.
    if (!frozen)
        Unfreeze();
}

// Stops four things together: the controls swap, the time scale and the effects volume go to 0,
// and the recorder pauses. Calling it again sets the same values.
void ReplayControls::Freeze()
{
    frozen = true;
    pauseControl->SetActive(false);
    playControl->SetActive(true);
    ke::Time::set_timeScale(0.0f);
    Ref<SoundManager>(SoundManager::GetInstance())->SetEffectsVolume(0.0f);
    Ref<GhostRecorder>(GhostRecorder::Instance)->PausePlayback();
}

// The mirror of Freeze. Time scale and effects volume go to a fixed 1, not to values remembered
// from before the freeze.
void ReplayControls::Unfreeze()
{
    frozen = false;
    playControl->SetActive(false);
    pauseControl->SetActive(true);
    ke::Time::set_timeScale(1.0f);
    Ref<SoundManager>(SoundManager::GetInstance())->SetEffectsVolume(1.0f);
    Ref<GhostRecorder>(GhostRecorder::Instance)->ResumePlayback();
}

// The order matters: Unfreeze shows the pause control, so the strip has to be hidden after it, and
// recording begins last, with the strip already gone from the picture.
void ReplayControls::RecordPressed()
{
    Unfreeze();
    HideReplayStrip();
    ResumeOrStartRecording();
}

void ReplayControls::ResumeOrStartRecording()
{
    recordButton->SetActive(false);
    stopRecordButton->SetActive(true);
    // The client's paused state picks the branch: a paused recording is continued, otherwise a new
    // one starts. Only the resume branch has to hide the finish button, which PauseRecording
    // showed.
    if (!videoshare::IsPaused())
    {
        Log(texts::kReplayStartRecordingLog);
        videoshare::StartRecording();
        return;
    }
    Log(texts::kReplayResumeRecordingLog);
    videoshare::ResumeRecording();
    finishRecordingButton->SetActive(false);
}

// Recording is paused before the strip comes back, which keeps the strip out of the video. The
// HUD's pause and resume handlers end here as well.
void ReplayControls::StopRecordPressed()
{
    PauseRecording();
    Freeze();
    ShowReplayStrip();
}

void ReplayControls::PauseRecording()
{
    videoshare::PauseRecording();
    recordButton->SetActive(true);
    stopRecordButton->SetActive(false);
    // The finish button appears only once the client reports a paused recording; if there was none
    // to pause, it stays as it was.
    if (videoshare::IsPaused())
        finishRecordingButton->SetActive(true);
    Log(texts::kReplayPauseRecordingLog);
}

void ReplayControls::ShowReplayStrip()
{
    Ref<ke::GameObject>(progressBar->GetGameObject())->SetActive(true);
    playControl->SetActive(true);
    pauseControl->SetActive(false);
}

void ReplayControls::HideReplayStrip()
{
    Ref<ke::GameObject>(progressBar->GetGameObject())->SetActive(false);
    playControl->SetActive(false);
    pauseControl->SetActive(false);
}

// The metadata is set before the recording is stopped, so the texts are in place when the sharing
// screen opens.
void ReplayControls::StopAndShare()
{
    Log(texts::kReplayShareLog);
    SetVideoMetadata();
    videoshare::StopRecording();
    videoshare::ShowSharingScreen(nullptr);
}

// Needs the player's car with its garage car, the current track and a game mode found for the
// result's id; it reads them at the time of the call.
void ReplayControls::SetVideoMetadata()
{
    Ref<CarController> car(RaceController::playerCar);
    videoshare::SetMetadata(texts::kVideoCarKey, Utf8Of(Ref<GarageCar>(car->garageCar)->GetFullName()));
    videoshare::SetMetadata(texts::kVideoTrackKey,
                            Utf8Of(Ref<TrackDefinition>(GameGlobals::CurrentTrack)->GetDisplayName()));
    videoshare::SetMetadata(texts::kVideoResultKey, Utf8Of(RaceResults::GetRaceTimeText()));
    videoshare::SetMetadata(texts::kVideoModeKey,
                            Utf8Of(Ref<GameMode>(GameMode::FindById(RaceResults::GetGameMode()))->GetTitle()));
}

void ReplayControls::OnReplayFinished()
{
    // Both states are read once, so the log line and the decision below agree.
    const bool recording = videoshare::IsRecording();
    const bool paused = videoshare::IsPaused();
    const std::string line = std::string(texts::kReplayFinishedLog) + " (recording " + (recording ? "yes" : "no") +
                             ", paused " + (paused ? "yes" : "no") + ")";
    Log(line.c_str());
    // A paused recording counts too: a replay that ends with the video on hold is still stopped
    // and shared. With neither state set, nothing is shared.
    if (recording || paused)
        StopAndShare();
    // Taken off after the first finish, so a later playback does not share again unless Start
    // joins the listener anew.
    Ref<GhostRecorder>(GhostRecorder::Instance)
        ->remove_OnPlaybackDone(ControlsAction<&ReplayControls::OnReplayFinished>(this));
}

namespace
{
void ReplayControls_ctor(ReplayControls* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
float ReplayControls_GetBarValue(ReplayControls* self, const Method*)
{
    return Ref<ReplayControls>(self)->GetBarValue();
}
void ReplayControls_SetBarValue(ReplayControls* self, float value, const Method*)
{
    Ref<ReplayControls>(self)->SetBarValue(value);
}
// A static method has no object, so the first argument is unused.
void ReplayControls_SetVideoMetadata(void*, const Method*)
{
    ReplayControls::SetVideoMetadata();
}
} // namespace

using vantor::kFieldPrivate;
using vantor::kFieldPublic;

// The table ties the runtime's names to the fields and entries above. A new field or a method to
// be reached by name needs its line here, and the strings must stay in step with whoever looks
// them up.
VANTOR_CLASS_BEGIN(ReplayControls, "", "ReplayControls", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(instance, kFieldPublic)
VANTOR_FIELD(progressBar, kFieldPublic)
VANTOR_FIELD(playControl, kFieldPublic)
VANTOR_FIELD(pauseControl, kFieldPublic)
VANTOR_FIELD(recordButton, kFieldPublic)
VANTOR_FIELD(stopRecordButton, kFieldPublic)
VANTOR_FIELD(finishRecordingButton, kFieldPublic)
VANTOR_FIELD(dragging, kFieldPrivate)
VANTOR_FIELD(frozen, kFieldPrivate)
VANTOR_METHOD(".ctor", &ReplayControls_ctor)
VANTOR_METHOD("Awake", &ControlsEntry<&ReplayControls::Awake>)
VANTOR_METHOD("Start", &ControlsEntry<&ReplayControls::Start>)
VANTOR_METHOD("Update", &ControlsEntry<&ReplayControls::Update>)
VANTOR_METHOD("GetBarValue", &ReplayControls_GetBarValue)
VANTOR_METHOD("SetBarValue", &ReplayControls_SetBarValue)
VANTOR_METHOD("OnBarPressed", &ControlsEntry<&ReplayControls::OnBarPressed>)
VANTOR_METHOD("OnBarChanged", &ControlsEntry<&ReplayControls::OnBarChanged>)
VANTOR_METHOD("OnBarReleased", &ControlsEntry<&ReplayControls::OnBarReleased>)
VANTOR_METHOD("PlayPressed", &ControlsEntry<&ReplayControls::PlayPressed>)
VANTOR_METHOD("PausePressed", &ControlsEntry<&ReplayControls::PausePressed>)
VANTOR_METHOD("RecordPressed", &ControlsEntry<&ReplayControls::RecordPressed>)
VANTOR_METHOD("StopRecordPressed", &ControlsEntry<&ReplayControls::StopRecordPressed>)
VANTOR_METHOD("FinishRecordingPressed", &ControlsEntry<&ReplayControls::FinishRecordingPressed>)
VANTOR_METHOD("OnHudPause", &ControlsEntry<&ReplayControls::OnHudPause>)
VANTOR_METHOD("OnHudResume", &ControlsEntry<&ReplayControls::OnHudResume>)
VANTOR_METHOD("OnReplayFinished", &ControlsEntry<&ReplayControls::OnReplayFinished>)
VANTOR_METHOD("Freeze", &ControlsEntry<&ReplayControls::Freeze>)
VANTOR_METHOD("Unfreeze", &ControlsEntry<&ReplayControls::Unfreeze>)
VANTOR_METHOD("PauseRecording", &ControlsEntry<&ReplayControls::PauseRecording>)
VANTOR_METHOD("ResumeOrStartRecording", &ControlsEntry<&ReplayControls::ResumeOrStartRecording>)
VANTOR_METHOD("ShowReplayStrip", &ControlsEntry<&ReplayControls::ShowReplayStrip>)
VANTOR_METHOD("HideReplayStrip", &ControlsEntry<&ReplayControls::HideReplayStrip>)
VANTOR_METHOD("StopAndShare", &ControlsEntry<&ReplayControls::StopAndShare>)
VANTOR_STATIC_METHOD("SetVideoMetadata", &ReplayControls_SetVideoMetadata)
VANTOR_CLASS_END()
} // namespace game
