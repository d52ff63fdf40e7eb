// The replay strip on the wheel rig's car with the ghost recorder, a camera director with a chase view,
// the HUD's pause and resume buttons and the host's video client: freezing, scrubbing (the seek, none at
// the bar's end, the chase camera snapped, a scrub ending frozen), the HUD's buttons leaving the replay
// frozen with the strip shown, a recording paused, resumed and finished into the sharing manifest with
// its four metadata values, the replay's end stopping and sharing once, and a kit that is not supported
// or not ready leaving every listener unattached.

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/Cameras/FollowCameras.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceResults.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Game/Vehicle/Hud/ReplayControls.h"
#include "Game/Vehicle/Input/HudButtons.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Tests/Support/CarRig.h"
#include "Game/Vehicle/Tests/RigCarTestSupport.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/VideoShare/VideoShare.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace replaycontrolstest
{
namespace
{
namespace ke = kavraengine;
namespace texts = game::texts;
using game::GhostFrame;
using game::GhostRecorder;
using game::ReplayControls;
using servicestest::S;
using vantor::Ref;

// The cast is unchecked: T must be the type of the object's scripting wrapper or a base of it,
// since a wrong T compiles and fails only when it is used.
template <class T> T* ManagedOf(::Object& object)
{
    return static_cast<T*>(ScriptingWrapperForObject(&object));
}

// Each test begins with a ten-frame replay already playing and the director, HUD buttons and race
// values in place. The strip itself is left to MakeControls, so that a test can first change the
// state of the video kit that the strip meets when it starts.
class ReplayControlsTest : public rigcartest::RigCarTest
{
protected:
    void SetUp() override
    {
        RigCarTest::SetUp();
        log.emplace();
        // The kit takes its time from videoClock, so a test moves a recording's time by assigning
        // that field. Running frames moves the replay but not this clock.
        videoshare::SetClock([this] { return videoClock; });
        videoshare::Initialize(folder / "tmp");
        gametest::MakeFlatGround(0.0f);
        car.Build();
        recorder = AddBehaviour<GhostRecorder>(*car.body);
        RunFrame();
        Ref<GhostFrame::List> frames = GhostFrame::List::New();
        // The ten frames lie at 0, 0.5, up to 4.5 seconds, and each one's x equals its index.
        // Frame 5, for example, is at 2.5 seconds with x = 5, so the car's position tells which
        // frame was applied.
        for (int i = 0; i < 10; ++i)
        {
            Ref<GhostFrame> frame = GhostFrame::New();
            frame->Time = 0.5f * static_cast<float>(i);
            frame->Position = ke::Vector3{static_cast<float>(i), 0.5f, 0.0f};
            frames->Add(frame);
        }
        recorder->Frames = frames;
        // Playback runs before the strip exists, so the controls meet a replay in progress, as the
        // tests that only run frames need.
        recorder->StartPlayback();

        // The chase view of the director follows the car's body (in a replay it reads the touch drag).
        AddBehaviour<game::TouchTracker>(MakeObject("Touch"));
        director = AddBehaviour<game::CameraDirector>(MakeObject("Director"));
        Ref<ke::GameObject> view(ManagedOf<ke::GameObject>(MakeObject(texts::kChaseViewName)));
        Ref<ke::Camera> lens(view->AddComponent<ke::Camera>());
        chase = view->AddComponent<game::ChaseCamera>();
        director->AddView(lens.Get());
        // The director's target is the recorder's body, the same object a seek moves, which is why
        // a scrub can be checked through the chase camera's last target position.
        director->target = recorder->Body;
        director->activeCamera = lens;

        // The HUD is not started here: only its two buttons are read.
        ::GameObject& hudObject = MakeObject("Hud");
        // The object is made inactive before the HUD component is added. In the other order the
        // component would be added to an active object.
        hudObject.Deactivate(kNormalDeactivate);
        Ref<game::RaceHud> hud(AddBehaviour<game::RaceHud>(hudObject));
        hud->pauseButton = AddBehaviour<game::HudTouchButton>(MakeObject("Pause"));
        hud->resumeButton = AddBehaviour<game::HudTouchButton>(MakeObject("Resume"));
        // The instance is set by hand because the HUD is not started. The tests reach the two
        // buttons through it.
        game::RaceHud::instance = hud;

        game::RaceController::playerCar = car.controller;
        Ref<game::CarInfo> info = vantor::New<game::CarInfo>();
        info->name = S("Sprint S2");
        // From here on the four metadata values of a shared recording are set up: car, track,
        // result and mode. They must be in place before a recording is shared.
        Ref<game::GarageCar>(car.controller->garageCar)->carInfo = info;
        Ref<game::TrackDefinition> track = vantor::New<game::TrackDefinition>();
        // The quotes in the track's name make the manifest test check that they are escaped in the
        // JSON text.
        track->SetDisplayName(S("Harbour \"Night\""));
        game::GameGlobals::CurrentTrack = track;
        game::RaceResults::raceTimeText = S("1:23.45");
        game::RaceResults::gameMode = 1;
    }
    void TearDown() override
    {
        // Several tests end frozen with a time scale of 0. The scale is global, so without this
        // the next test would begin with its time standing still.
        ke::Time::set_timeScale(1.0f);
        // These statics outlive the fixture, so they are cleared before the base class takes the
        // scene down. Otherwise the next test would find objects of this one.
        ReplayControls::instance = nullptr;
        game::RaceHud::instance = nullptr;
        game::CameraDirector::instance = nullptr;
        game::ChaseCamera::instance = nullptr;
        game::TouchTracker::Instance = nullptr;
        GhostRecorder::Instance = nullptr;
        game::RaceController::playerCar = nullptr;
        game::GameGlobals::CurrentTrack = nullptr;
        game::GameGlobals::RacePhase = 0;
        game::RaceResults::raceTimeText = nullptr;
        game::RaceResults::gameMode = 0;
        // The kit is shut down while the log capture and the temporary folder still exist.
        videoshare::Shutdown();
        log.reset();
        RigCarTest::TearDown();
    }

    // The strip and its controls, started on the next frame.
    void MakeControls()
    {
        ::GameObject& strip = MakeObject("ReplayStrip");
        controls = AddBehaviour<ReplayControls>(strip);
        Ref<ke::GameObject> bar(ManagedOf<ke::GameObject>(MakeObject("Bar")));
        controls->progressBar = bar->AddComponent<uikit::UIProgressBar>();
        // Each pair joins a pointer to a ReplayControls field with the name of the object made for
        // it, so one loop fills all five. A further control of the same type needs only another
        // pair.
        for (auto [field, name] : {std::pair{&ReplayControls::playControl, "Play"},
                                   std::pair{&ReplayControls::pauseControl, "PauseControl"},
                                   std::pair{&ReplayControls::recordButton, "Record"},
                                   std::pair{&ReplayControls::stopRecordButton, "StopRecord"},
                                   std::pair{&ReplayControls::finishRecordingButton, "Finish"}})
            (controls.Get()->*field) = ManagedOf<ke::GameObject>(MakeObject(name));
        // These states are the opposite of what a successful start leaves: record hidden, stop
        // shown. A test can therefore tell a start that set the buttons from one that left them
        // alone.
        controls->recordButton->SetActive(false);
        controls->stopRecordButton->SetActive(true);
        controls->finishRecordingButton->SetActive(false);
        // This frame starts the controls, so every field above must be filled before it.
        RunFrame();
    }
    // Reads the object's own active flag, not whether its parents are active too.
    bool Shown(const Ref<ke::GameObject>& object) { return object->get_activeSelf(); }
    float Volume() { return Ref<game::SoundManager>(game::SoundManager::GetInstance())->GetEffectsVolume(); }
    // Calls the button's listener directly, with no touch input involved. With no listener
    // attached it does nothing, so a test has to check an effect of the click to notice a missing
    // one.
    static void Click(ke::ScriptBehaviour* button)
    {
        Ref<vantor::Action> click(vantor::Cast<game::HudTouchButton>(button)->onClick);
        if (click)
            vantor::DelegateInvoke<void>(click.Get());
    }
    // Returns the whole text of the n-th manifest, counted from 1. A file that cannot be opened
    // gives an empty string, so the comparison in the test fails instead of the read.
    std::string Manifest(int n)
    {
        std::ifstream in(folder / ("tmp/gameplay-video-" + std::to_string(n) + ".json"), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declared first, so it is destroyed after all the other members.
    TemporaryFolder folder;
    // The starting value appears in the manifest as the recording's start time, 10.
    double videoClock = 10.0;
    // Optional so that the capture begins in SetUp and ends in TearDown, not with the fixture's
    // own lifetime.
    std::optional<ScopedLogCapture> log;
    gametest::RigCar car;
    GhostRecorder* recorder = nullptr;
    game::CameraDirector* director = nullptr;
    Ref<game::ChaseCamera> chase;
    Ref<ReplayControls> controls;
};

TEST_F(ReplayControlsTest, StartShowsTheRecordButtonAndTheBarFollowsThePlayback)
{
    MakeControls();
    EXPECT_EQ(ReplayControls::instance.Get(), controls.Get());
    EXPECT_TRUE(Shown(controls->recordButton));
    EXPECT_FALSE(Shown(controls->stopRecordButton));
    // The start sets this limit, and the manifest repeats it as maximumMinutes.
    EXPECT_EQ(videoshare::GetMaximumRecordingLength(), 8);
    RunFrames(30); // half a second of playback: frame 1 of 10
    // The bar shows the index divided by the number of frames, not by the last index: frame 1
    // gives 0.1 and the last frame, 9, gives 0.9.
    EXPECT_FLOAT_EQ(controls->GetBarValue(), static_cast<float>(recorder->FrameIndex) / 10.0f);
    // Without this check a replay that never moved would pass the line above with 0 on both sides.
    EXPECT_GT(recorder->FrameIndex, 0);
}

// A freeze acts on four things together: the time scale, the effects volume, the recorder's
// playback and which of the play and pause controls is shown. Unfreezing must bring back all four.
TEST_F(ReplayControlsTest, FreezeAndUnfreezeHoldTheReplay)
{
    MakeControls();
    controls->PausePressed();
    EXPECT_EQ(ke::Time::get_timeScale(), 0.0f);
    EXPECT_EQ(Volume(), 0.0f);
    EXPECT_FALSE(recorder->Playing);
    EXPECT_TRUE(Shown(controls->playControl));
    EXPECT_FALSE(Shown(controls->pauseControl));
    controls->PlayPressed();
    EXPECT_EQ(ke::Time::get_timeScale(), 1.0f);
    EXPECT_EQ(Volume(), 1.0f);
    EXPECT_TRUE(recorder->Playing);
    EXPECT_FALSE(Shown(controls->playControl));
    EXPECT_TRUE(Shown(controls->pauseControl));
}

TEST_F(ReplayControlsTest, ScrubbingSeeksSnapsTheCameraAndEndsFrozen)
{
    MakeControls();
    controls->OnBarPressed();
    EXPECT_TRUE(controls->frozen);
    // With 0.55 the product is 5.5, so rounding up to 6 would be caught, which 0.5 could not do.
    controls->SetBarValue(0.55f); // frame floor(10 x 0.55) = 5
    controls->OnBarChanged();
    EXPECT_EQ(recorder->FrameIndex, 5);
    EXPECT_FLOAT_EQ(recorder->PlaybackTime, 2.5f);
    EXPECT_FLOAT_EQ(Ref<ke::Transform>(recorder->Body)->get_position().x, 5.0f) << "the frame applied to the car";
    EXPECT_FLOAT_EQ(chase->lastTargetPosition.x, 5.0f) << "the chase camera snapped to the car";

    // The bar's end targets frame 10, which does not exist: no seek, the camera still snaps.
    controls->SetBarValue(1.0f);
    controls->OnBarChanged();
    EXPECT_EQ(recorder->FrameIndex, 5);
    controls->OnBarReleased();
    EXPECT_FALSE(controls->dragging);
    EXPECT_TRUE(controls->frozen) << "the play control resumes a scrub";
    EXPECT_EQ(ke::Time::get_timeScale(), 0.0f);

    // Without dragging the bar's changes (as the update's) do not seek.
    controls->SetBarValue(0.2f);
    // A value of 0.2 would seek to frame 2 during a drag. The index staying at 5 shows that the
    // drag flag decides, as the bar also changes when it follows the playback.
    controls->OnBarChanged();
    EXPECT_EQ(recorder->FrameIndex, 5);
}

TEST_F(ReplayControlsTest, TheHudsResumeLeavesTheReplayFrozenWithTheStripShown)
{
    MakeControls();
    controls->RecordPressed();
    EXPECT_FALSE(Shown(Ref<ke::GameObject>(controls->progressBar->GetGameObject()))) << "the strip hides while recording";
    EXPECT_TRUE(videoshare::IsRecording());
    Click(Ref<game::RaceHud>(game::RaceHud::instance)->resumeButton.Get());
    EXPECT_TRUE(controls->frozen);
    EXPECT_EQ(ke::Time::get_timeScale(), 0.0f);
    EXPECT_TRUE(Shown(Ref<ke::GameObject>(controls->progressBar->GetGameObject())));
    EXPECT_TRUE(Shown(controls->playControl));
    EXPECT_FALSE(Shown(controls->pauseControl));
    EXPECT_TRUE(videoshare::IsPaused());
    EXPECT_TRUE(Shown(controls->finishRecordingButton));
    // The other HUD button must not work as a toggle: after its click the replay is still frozen.
    Click(Ref<game::RaceHud>(game::RaceHud::instance)->pauseButton.Get());
    EXPECT_TRUE(controls->frozen);
}

TEST_F(ReplayControlsTest, RecordPauseResumeFinishWritesTheManifest)
{
    MakeControls();
    controls->RecordPressed();
    EXPECT_FALSE(Shown(controls->recordButton));
    EXPECT_TRUE(Shown(controls->stopRecordButton));
    // The clock steps give the manifest's numbers: recording from 10 to 14 and from 20 to 23 makes
    // a length of 4 + 3 = 7, with the pause of 6 left out.
    videoClock = 14.0;
    controls->StopRecordPressed();
    EXPECT_TRUE(videoshare::IsPaused());
    EXPECT_TRUE(Shown(controls->recordButton));
    EXPECT_FALSE(Shown(controls->stopRecordButton));
    EXPECT_TRUE(Shown(controls->finishRecordingButton));
    videoClock = 20.0;
    controls->RecordPressed();
    EXPECT_TRUE(videoshare::IsRecording()) << "resumed, not started anew";
    EXPECT_FALSE(Shown(controls->finishRecordingButton));
    videoClock = 23.0;
    controls->StopRecordPressed();
    // Finishing happens while paused, so the last pause has no resume time and the stop time
    // equals the pause time, 23.
    controls->FinishRecordingPressed();
    // The count and the file are read only after this wait, because sharing need not be complete
    // when the finish call returns.
    videoshare::WaitForSharing();
    EXPECT_EQ(videoshare::GetSharedCount(), 1);
    // The mode's title, like the car's full name below, is looked up, so a change of the game's
    // texts does not break the expected manifest.
    const std::string title = servicestest::Utf8(Ref<game::GameMode>(game::GameMode::FindById(1))->GetTitle());
    EXPECT_EQ(Manifest(1), "{\"started\": 10, \"pauses\": [{\"paused\": 14, \"resumed\": 20}, {\"paused\": 23, "
                           "\"resumed\": null}], \"stopped\": 23, \"length\": 7, \"maximumMinutes\": 8, \"metadata\": "
                           "{\"car\": \"" +
                               servicestest::Utf8(Ref<game::GarageCar>(car.controller->garageCar)->GetFullName()) +
                               "\", \"mode\": \"" + title +
                               "\", \"result\": \"1:23.45\", \"track\": \"Harbour \\\"Night\\\"\"}}\n");
    // Only the presence of each line is checked, not the order of the lines.
    for (const char* line : {texts::kReplayStartRecordingLog, texts::kReplayPauseRecordingLog,
                             texts::kReplayResumeRecordingLog, texts::kReplayShareLog})
        EXPECT_NE(log->All().find(line), std::string::npos) << line;
}

TEST_F(ReplayControlsTest, TheReplaysEndStopsAndSharesOnce)
{
    MakeControls();
    controls->RecordPressed();
    // At 60 frames a second this is 5 seconds of playback.
    RunFrames(5 * 60); // past the last frame at 4.5 s
    EXPECT_FALSE(recorder->Playing);
    videoshare::WaitForSharing();
    EXPECT_EQ(videoshare::GetSessionState(), videoshare::SessionState::kStopped);
    EXPECT_EQ(videoshare::GetSharedCount(), 1);
    EXPECT_EQ(recorder->OnPlaybackDone.Get(), nullptr) << "the handler removed itself";
    // A second playback's end does nothing more.
    recorder->StartPlayback();
    // The second playback also runs past its end. If the handler were still attached, this is
    // where it would be called again.
    RunFrames(5 * 60);
    videoshare::WaitForSharing();
    EXPECT_EQ(videoshare::GetSharedCount(), 1);
}

// The handler must also remove itself when there was nothing to stop or share.
TEST_F(ReplayControlsTest, TheReplaysEndWithoutARecordingOnlyLogs)
{
    MakeControls();
    RunFrames(5 * 60);
    videoshare::WaitForSharing();
    EXPECT_EQ(videoshare::GetSharedCount(), 0);
    EXPECT_NE(log->All().find(std::string(texts::kReplayFinishedLog) + " (recording no, paused no)"),
              std::string::npos);
    EXPECT_EQ(recorder->OnPlaybackDone.Get(), nullptr);
}

TEST_F(ReplayControlsTest, AKitNotSupportedOrNotReadyAttachesNothing)
{
    for (videoshare::Availability availability :
         {videoshare::Availability::kNotSupported, videoshare::Availability::kNotReady})
    {
        // Set before the controls are made, because their start is where the kit's state decides
        // whether anything is attached.
        videoshare::SetAvailability(availability);
        // The second pass builds another strip in the same scene. The null checks still hold, as
        // the first strip attached nothing either.
        MakeControls();
        EXPECT_FALSE(Shown(controls->recordButton)) << "the buttons keep their scene state";
        EXPECT_TRUE(Shown(controls->stopRecordButton));
        EXPECT_EQ(recorder->OnPlaybackDone.Get(), nullptr);
        Ref<game::RaceHud> hud(game::RaceHud::instance);
        EXPECT_EQ(vantor::Cast<game::HudTouchButton>(hud->pauseButton.Get())->onClick.Get(), nullptr);
        EXPECT_EQ(vantor::Cast<game::HudTouchButton>(hud->resumeButton.Get())->onClick.Get(), nullptr);
    }
    // The EXPECT checks do not leave the test when they fail, so this line is reached and the
    // state does not carry over to later tests.
    videoshare::SetAvailability(videoshare::Availability::kReady);
}

TEST_F(ReplayControlsTest, AnUninitialisedKitAttachesNothing)
{
    // TearDown shuts the kit down once more after this test, so Shutdown has to accept a second
    // call.
    videoshare::Shutdown();
    MakeControls();
    EXPECT_FALSE(Shown(controls->recordButton));
    EXPECT_EQ(recorder->OnPlaybackDone.Get(), nullptr);
}
} // namespace
} // namespace replaycontrolstest
