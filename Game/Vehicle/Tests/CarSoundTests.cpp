// The car's sounds on the rig's car, playing through the audio kit's mixer on the capture output: the
// engine layer's pitch and gain across its band (read back from the sources and heard in the rendered
// frames of a sine clip), the three tyre sounds from scripted wheel states, the backfire's build-up and
// its levels, the blow-off flash, the impact sounds and the music loop joined to the sample on the mixer's
// clock.

#include <cmath>
#include <vector>

#include "Game/App/Sound/SoundManager.h"
#include "Game/Data/GarageCar.h"
#include "Game/Tests/Support/CarRig.h"
#include "Game/Tests/Support/GameAudioRig.h"
#include "Game/Vehicle/Backfire.h"
#include "Game/Vehicle/BlowOffFlash.h"
#include "Game/Vehicle/BodyDynamics.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Game/Vehicle/Sound/EngineSoundLayer.h"
#include "Game/Vehicle/Sound/ImpactSounds.h"
#include "Game/Vehicle/Sound/TyreSounds.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace carsoundtest
{
namespace
{
namespace ke = kavraengine;
using gametest::GameAudioTest;
using scriptingtest::Catch;

class CarSoundTest : public GameAudioTest
{
protected:
    void SetUp() override
    {
        GameAudioTest::SetUp();
        sound = AddScript<game::SoundManager>(MakeObject("Sounds"));
        game::SoundManager::SetInstance(sound);
        rig.Build();
        garage = rig.controller->garageCar.Get();
    }
    // A child of the parent object.
    ::GameObject& Child(::GameObject& parent, const char* name)
    {
        ::GameObject& object = MakeObject(name);
        object.GetTransform().SetParent(&parent.GetTransform());
        return object;
    }

    game::SoundManager* sound = nullptr;
    gametest::CarRig rig;
    game::GarageCar* garage = nullptr;
};

// --- Engine layer ---

class EngineLayerTest : public CarSoundTest
{
protected:
    void SetUp() override
    {
        CarSoundTest::SetUp();
        sine = MakeClip(audiokittest::Sine(480.0, 48000, 0.5f));
        ::GameObject& holder = Child(*rig.body, "EngineLow");
        throttle = AddSource(holder, sine, true);
        coast = AddSource(holder, sine, true);
        layer = AddScript<game::EngineSoundLayer>(holder);
        layer->throttleSource = throttle.managed;
        layer->coastSource = coast.managed;
        RunFrame();
    }
    // The layer's update at that engine state.
    void UpdateAt(float rpm, float throttleValue, float cut = 1.0f)
    {
        game::Drivetrain* d = rig.drivetrain;
        d->rpm = rpm;
        d->throttleCutCopyA = cut;
        d->pedals->throttle = throttleValue;
        layer->Update();
    }

    AudioClip* sine = nullptr;
    RigSource throttle{};
    RigSource coast{};
    game::EngineSoundLayer* layer = nullptr;
};

TEST_F(EngineLayerTest, StartFindsTheDrivetrainAndTheSourcesPlay)
{
    EXPECT_EQ(layer->drivetrain.Get(), rig.drivetrain);
    EXPECT_EQ(layer->settings.Get(), nullptr);
    EXPECT_TRUE(throttle.native->IsPlaying());
    EXPECT_TRUE(coast.native->IsPlaying());
}

TEST_F(EngineLayerTest, PitchAndGainAcrossTheDefaultBand)
{
    struct Row
    {
        float rpm;
        float pitch;
        float gain;
    };
    for (const Row& row : {Row{0, 0.6f, 0}, Row{750, 0.8f, 0.5f}, Row{1500, 1.0f, 1}, Row{2250, 1.2f, 0.5f},
                           Row{3000, 1.4f, 0}, Row{5000, 1.4f, 0}, Row{-1500, 0.6f, 0}})
    {
        EXPECT_NEAR(layer->PitchForRpm(row.rpm), row.pitch, 1e-6f) << row.rpm;
        EXPECT_NEAR(layer->BandGain(row.rpm), row.gain, 1e-6f) << row.rpm;
    }
    // Without the fades the band is flat to its ends.
    layer->fadeIn = false;
    layer->fadeOut = false;
    EXPECT_EQ(layer->BandGain(0.0f), 1.0f);
    EXPECT_EQ(layer->BandGain(750.0f), 1.0f);
    EXPECT_EQ(layer->BandGain(3000.0f), 1.0f);
    // Not a number follows through.
    layer->fadeOut = true;
    EXPECT_TRUE(std::isnan(layer->PitchForRpm(std::nanf(""))));
    EXPECT_TRUE(std::isnan(layer->BandGain(std::nanf(""))));
}

TEST_F(EngineLayerTest, UpdateSetsTheSourcesFromTheEngine)
{
    rig.drivetrain->maxRpm = 7000.0f;
    // Half throttle at the middle of the band: gain 1, the throttle source at 0.5, the coast source at 0.5.
    UpdateAt(1500.0f, 0.5f);
    EXPECT_FLOAT_EQ(throttle.native->GetVolume(), 0.5f);
    EXPECT_FLOAT_EQ(coast.native->GetVolume(), 0.5f);
    EXPECT_FLOAT_EQ(throttle.native->GetPitch(), 1.0f);
    EXPECT_FLOAT_EQ(coast.native->GetPitch(), 1.0f);
    // Full throttle: the coast source's v - 1 silences it.
    UpdateAt(1500.0f, 1.0f);
    EXPECT_FLOAT_EQ(throttle.native->GetVolume(), 1.0f);
    EXPECT_EQ(coast.native->GetVolume(), 0.0f);
    // Right after a limiter cut the gain drops by one.
    UpdateAt(1500.0f, 1.0f, 0.0f);
    EXPECT_EQ(throttle.native->GetVolume(), 0.0f);
    // Cut only: the gain is the cut's value.
    layer->cutOnly = true;
    UpdateAt(0.0f, 1.0f, 0.75f);
    EXPECT_FLOAT_EQ(throttle.native->GetVolume(), 0.75f);
    layer->cutOnly = false;
    // The engine speed is limited to maxRpm first, and offset and trim add to the pitch.
    rig.drivetrain->maxRpm = 750.0f;
    layer->pitchOffset = 0.1f;
    layer->pitchTrim = 0.05f;
    UpdateAt(1500.0f, 1.0f);
    EXPECT_FLOAT_EQ(throttle.native->GetVolume(), 0.5f);
    EXPECT_FLOAT_EQ(throttle.native->GetPitch(), 0.95f);
    // The effects volume and the engine factor scale the volume; a negative one silences the source.
    sound->EffectsVolume = 0.5f;
    sound->SoundFactorA = 0.8f;
    UpdateAt(1500.0f, 1.0f);
    EXPECT_FLOAT_EQ(throttle.native->GetVolume(), 0.2f);
    sound->EffectsVolume = -1.0f;
    UpdateAt(1500.0f, 1.0f);
    EXPECT_EQ(throttle.native->GetVolume(), 0.0f);
}

TEST_F(EngineLayerTest, TheSettingsPitchRangeWinsAndAMissingDrivetrainDoesNothing)
{
    ::GameObject& holder = Child(*rig.body, "EngineHigh");
    RigSource only = AddSource(holder, sine, true);
    auto* settings = AddScript<game::EngineSoundSettings>(holder);
    EXPECT_FLOAT_EQ(settings->pitchRange, 0.4f);
    settings->pitchRange = 0.2f;
    auto* high = AddScript<game::EngineSoundLayer>(holder);
    high->throttleSource = only.managed;
    high->rpmBand = ke::Vector2{3000.0f, 6000.0f};
    RunFrame();
    EXPECT_EQ(high->settings.Get(), settings);
    rig.drivetrain->maxRpm = 7000.0f;
    rig.drivetrain->rpm = 4500.0f;
    rig.drivetrain->throttleCutCopyA = 1.0f;
    rig.drivetrain->pedals->throttle = 1.0f;
    high->Update();
    EXPECT_FLOAT_EQ(high->pitchRange, 0.2f);
    EXPECT_FLOAT_EQ(only.native->GetVolume(), 1.0f);
    EXPECT_FLOAT_EQ(only.native->GetPitch(), 1.0f);
    // A layer with one source plays that one only.
    EXPECT_TRUE(only.native->IsPlaying());
    // Without a drivetrain nothing changes.
    high->drivetrain = nullptr;
    rig.drivetrain->rpm = 3000.0f;
    high->Update();
    EXPECT_FLOAT_EQ(only.native->GetVolume(), 1.0f);
}

TEST_F(EngineLayerTest, TheMixedSoundFollowsGainAndPitch)
{
    rig.drivetrain->maxRpm = 7000.0f;
    coast.native->Stop(true);
    layer->autoPlayCoast = false;
    // 1500 rpm: gain 1, pitch 1; 750 rpm: gain 0.5, pitch 0.8.
    UpdateAt(1500.0f, 1.0f);
    audio->Update();
    Mix(4800);
    const size_t full = MixerClock();
    Mix(9600);
    const std::vector<float> loud = Left(full, 9600);
    UpdateAt(750.0f, 1.0f);
    audio->Update();
    Mix(4800);
    const size_t half = MixerClock();
    Mix(9600);
    const std::vector<float> soft = Left(half, 9600);
    ASSERT_EQ(loud.size(), 9600u);
    ASSERT_EQ(soft.size(), 9600u);
    EXPECT_NEAR(gametest::RootMeanSquare(soft) / gametest::RootMeanSquare(loud), 0.5f, 0.02f);
    EXPECT_NEAR(gametest::CrossingRate(loud), 480.0, 10.0);
    EXPECT_NEAR(gametest::CrossingRate(soft), 480.0 * 0.8, 10.0);
}

// --- Tyre sounds ---

class TyreSoundTest : public CarSoundTest
{
protected:
    void SetUp() override
    {
        CarSoundTest::SetUp();
        noise = MakeClip(audiokittest::Constant(0.5f, 4800));
        ::GameObject& holder = Child(*rig.body, "Tyres");
        slideSource = AddSource(holder, noise, true);
        rollSource = AddSource(holder, noise, true);
        squealSource = AddSource(holder, noise, true);
        slide = AddScript<game::SlideNoise>(holder);
        roll = AddScript<game::RollNoise>(holder);
        squeal = AddScript<game::TyreSqueal>(holder);
        slide->source = slideSource.managed;
        roll->source = rollSource.managed;
        squeal->source = squealSource.managed;
        RunFrame();
    }
    // Every wheel on the surface, without slip, forces on; the body at the speed.
    void Script(int surface, float speed)
    {
        for (game::CarWheel* wheel : rig.wheel)
        {
            wheel->forcesEnabled = true;
            wheel->surfaceKind = surface;
            wheel->slipAngle = 0.0f;
            wheel->longSlip = 0.0f;
        }
        slide->bodyMotion->speed = speed;
    }
    void UpdateAll()
    {
        slide->Update();
        roll->Update();
        squeal->Update();
    }

    AudioClip* noise = nullptr;
    RigSource slideSource{};
    RigSource rollSource{};
    RigSource squealSource{};
    game::SlideNoise* slide = nullptr;
    game::RollNoise* roll = nullptr;
    game::TyreSqueal* squeal = nullptr;
};

TEST_F(TyreSoundTest, StartFindsTheWheelsAndStartsSilent)
{
    for (auto* noise : {&slide->wheelFL, &roll->wheelFL, &squeal->wheelFL})
        EXPECT_EQ(noise->Get(), rig.wheel[0]);
    EXPECT_EQ(slide->wheelFR.Get(), rig.wheel[1]);
    EXPECT_EQ(slide->wheelRL.Get(), rig.wheel[2]);
    EXPECT_EQ(slide->wheelRR.Get(), rig.wheel[3]);
    EXPECT_EQ(squeal->wheelRR.Get(), rig.wheel[3]);
    EXPECT_EQ(roll->bodyMotion.Get(), slide->bodyMotion.Get());
    ASSERT_NE(slide->bodyMotion.Get(), nullptr);
    EXPECT_EQ(squeal->car.Get(), rig.controller);
    EXPECT_FLOAT_EQ(squeal->lateralScale, 0.02f);
    EXPECT_FLOAT_EQ(squeal->slipThreshold, rig.wheel[0]->tyre->GetLateralPeakAngle() * 0.5f);
    for (const RigSource* s : {&slideSource, &rollSource, &squealSource})
        EXPECT_TRUE(s->native->IsPlaying());
}

// The squeal of a car built whole starts before its wheels, which take their tyre models when they start:
// its threshold comes from the front-left wheel's own tyre model all the same.
TEST_F(TyreSoundTest, TheSquealStartedBeforeItsWheelsTakesTheThresholdFromTheWheelsTyreModel)
{
    game::TyreModel* model = rig.wheel[0]->tyre.Get();
    ASSERT_NE(model, nullptr);
    rig.wheel[0]->tyre = nullptr;
    squeal->slipThreshold = 0.0f;
    squeal->Start();
    EXPECT_FLOAT_EQ(squeal->slipThreshold, model->GetLateralPeakAngle() * 0.5f);
    rig.wheel[0]->tyre = model;
}

TEST_F(TyreSoundTest, SlideNoiseOnLooseGround)
{
    struct Row
    {
        const char* what;
        float speed;
        float slipAngle; // on the front-left wheel
        float longSlip;  // on all four
        float level;
    };
    const Row rows[] = {
        {"standing still with spinning wheels", 0.05f, 0.0f, 2.0f, 0.0f},
        {"sideways: 0.6 per degree", 5.0f, 1.0f, 0.0f, 0.6f},
        {"lateral part capped at 1", 5.0f, 10.0f, 0.0f, 1.0f},
        {"longitudinal below 0.5 counts nothing", 5.0f, 0.0f, 0.1f, 0.0f},
        {"longitudinal 4 x 0.25 = 1", 5.0f, 0.0f, 0.5f, 1.0f},
        {"both parts", 5.0f, 10.0f, 2.0f, 2.0f},
    };
    for (const Row& row : rows)
    {
        Script(2, row.speed);
        rig.wheel[0]->slipAngle = row.slipAngle;
        for (game::CarWheel* wheel : rig.wheel)
            wheel->longSlip = row.longSlip;
        slide->Update();
        // Effects volume 1 times the slide factor 0.9; the engine clamps to 0..1.
        EXPECT_FLOAT_EQ(slideSource.native->GetVolume(), std::fmin(row.level * 0.9f, 1.0f)) << row.what;
    }
    // Another surface, or no wheel with forces, is silent.
    Script(0, 5.0f);
    rig.wheel[0]->slipAngle = 10.0f;
    slide->Update();
    EXPECT_EQ(slideSource.native->GetVolume(), 0.0f);
    Script(2, 5.0f);
    rig.wheel[0]->slipAngle = 10.0f;
    for (game::CarWheel* wheel : rig.wheel)
        wheel->forcesEnabled = false;
    slide->Update();
    EXPECT_EQ(slideSource.native->GetVolume(), 0.0f);
}

TEST_F(TyreSoundTest, RollNoiseOnKerbs)
{
    struct Row
    {
        float speed;
        bool rearLeftOnly;
        float volume;
        float pitch;
    };
    for (const Row& row : {Row{0.5f, true, 0.5f, 0.0125f}, Row{3.0f, false, 1.0f, 0.075f},
                           Row{0.05f, false, 0.0f, 0.00125f}})
    {
        Script(row.rearLeftOnly ? 0 : 1, row.speed);
        if (row.rearLeftOnly)
            rig.wheel[2]->surfaceKind = 1;
        roll->Update();
        EXPECT_FLOAT_EQ(rollSource.native->GetVolume(), row.volume) << row.speed;
        EXPECT_FLOAT_EQ(rollSource.native->GetPitch(), row.pitch) << row.speed;
    }
    // Off the kerbs the speed counts as 0.
    Script(0, 3.0f);
    roll->Update();
    EXPECT_EQ(rollSource.native->GetVolume(), 0.0f);
}

TEST_F(TyreSoundTest, SquealOfLockedAndSlidingTyres)
{
    const float threshold = squeal->slipThreshold;
    // A locked wheel alone on the road counts one: full squeal.
    Script(3, 5.0f);
    rig.wheel[1]->surfaceKind = 0;
    rig.wheel[1]->longSlip = -1.0f;
    squeal->Update();
    EXPECT_FLOAT_EQ(squeal->squealLevel, 1.0f);
    EXPECT_FLOAT_EQ(squealSource.native->GetVolume(), 1.0f);
    // A longitudinal slip of -0.99 counts its size; below 0.5 in all nothing.
    rig.wheel[1]->longSlip = -0.4f;
    squeal->Update();
    EXPECT_EQ(squeal->squealLevel, 0.0f);
    // Sliding beyond the threshold: 0.02 per degree over it; the pitch from the rear-right wheel.
    Script(0, 5.0f);
    rig.wheel[3]->slipAngle = -(threshold + 18.0f);
    squeal->Update();
    EXPECT_NEAR(squeal->squealLevel, 0.36f, 1e-5f);
    EXPECT_NEAR(squealSource.native->GetPitch(), 0.9f + 0.1f * 18.0f / 90.0f, 1e-5f);
    // A replay keeps the last level while the car is frozen, whatever the wheels do.
    rig.controller->frozen = true;
    rig.wheel[3]->slipAngle = 0.0f;
    sound->EffectsVolume = 0.5f;
    squeal->Update();
    EXPECT_NEAR(squealSource.native->GetVolume(), 0.18f, 1e-5f);
    rig.controller->frozen = false;
    // The front-left wheel without forces silences it.
    rig.wheel[0]->forcesEnabled = false;
    squeal->Update();
    EXPECT_EQ(squealSource.native->GetVolume(), 0.0f);
}

// --- Backfire ---

class BackfireTest : public CarSoundTest
{
protected:
    void Make(int level)
    {
        garage->upgradeLevelKind3 = level;
        pop = MakeClip(audiokittest::Constant(0.5f, 480));
        ::GameObject& set = Child(*rig.body, "Backfires");
        for (RigSource& source : sources)
            source = AddSource(set, pop, false);
        soundSet = AddScript<game::BackfireSoundSet>(set);
        soundSet->first = sources[0].managed;
        soundSet->second = sources[1].managed;
        soundSet->third = sources[2].managed;
        backfire = AddScript<game::Backfire>(*rig.body);
        backfire->drivetrain = rig.drivetrain;
        rig.drivetrain->backfire = backfire;
        RunFrame();
    }
    // Holds the throttle for frames of 1/60 s, then releases it.
    void HoldAndRelease(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            rig.drivetrain->pedals->SetThrottleValue(1.0f);
            RunFrame();
        }
        rig.drivetrain->pedals->SetThrottleValue(0.0f);
    }
    // The index of the one source playing; -1 for none, -2 for several.
    int Playing() const
    {
        int which = -1;
        for (int i = 0; i < 3; ++i)
            if (sources[i].native->IsPlaying())
                which = which == -1 ? i : -2;
        return which;
    }

    AudioClip* pop = nullptr;
    RigSource sources[3]{};
    game::BackfireSoundSet* soundSet = nullptr;
    game::Backfire* backfire = nullptr;
};

TEST_F(BackfireTest, StartTakesTheReleaseCallbackAndTheLevel)
{
    Make(2);
    EXPECT_EQ(backfire->soundSet.Get(), soundSet);
    EXPECT_EQ(backfire->car.Get(), rig.controller);
    ASSERT_NE(rig.drivetrain->pedals->throttleReleased.Get(), nullptr);
    EXPECT_EQ(rig.drivetrain->pedals->throttleReleased->target, static_cast<vantor::Object*>(backfire));
    EXPECT_FLOAT_EQ(backfire->releaseFactor, 1.5f);
    EXPECT_EQ(backfire->riseRate, 15.0f);
    EXPECT_EQ(backfire->fallRate, 10.0f);
    EXPECT_EQ(backfire->smoothing, 20.0f);
    struct Row
    {
        int level;
        float factor;
    };
    for (const Row& row : {Row{0, 0.0f}, Row{1, 1.0f}, Row{3, 2.0f}, Row{4, 2.5f}, Row{5, 1.0f}, Row{-3, 1.0f}})
    {
        garage->upgradeLevelKind3 = row.level;
        backfire->releaseFactor = 1.0f;
        backfire->Start();
        EXPECT_FLOAT_EQ(backfire->releaseFactor, row.factor) << row.level;
    }
}

TEST_F(BackfireTest, AHoldOfAFifteenthOfASecondPlaysAtFullCubeVolume)
{
    Make(1);
    HoldAndRelease(4);
    EXPECT_FLOAT_EQ(backfire->buildUp, 1.0f);
    EXPECT_EQ(Playing(), 0);
    EXPECT_FLOAT_EQ(sources[0].native->GetVolume(), 1.0f);
    EXPECT_EQ(soundSet->current.Get(), sources[0].managed);
    EXPECT_GT(backfire->GetSmoothed(), 0.0f);
    EXPECT_LT(backfire->GetSmoothed(), 1.0f);
    // Released, the build-up falls at 10 per second and the smoothed value follows.
    RunFrame();
    EXPECT_FLOAT_EQ(backfire->buildUp, 1.0f - 10.0f / 60.0f);
}

TEST_F(BackfireTest, ATapOfAThirtiethGivesOneEighthAndTheLevelChoosesTheSound)
{
    Make(1);
    struct Row
    {
        int level;
        int source; // -1: nothing plays
        float volume;
    };
    for (const Row& row : {Row{1, 0, 0.125f}, Row{2, 0, 0.1875f}, Row{3, 1, 0.125f}, Row{4, 2, 0.125f},
                           Row{0, -1, 0}, Row{5, -1, 0}})
    {
        garage->upgradeLevelKind3 = row.level;
        backfire->Start();
        backfire->buildUp = 0.0f;
        for (RigSource& source : sources)
            source.native->Stop(true);
        HoldAndRelease(2);
        EXPECT_FLOAT_EQ(backfire->buildUp, 0.5f) << row.level;
        EXPECT_EQ(Playing(), row.source) << row.level;
        if (row.source >= 0)
        {
            EXPECT_FLOAT_EQ(sources[row.source].native->GetVolume(), row.volume) << row.level;
        }
    }
}

TEST_F(BackfireTest, AReleaseStopsTheCurrentSoundAndAMissingSourceRaises)
{
    Make(3);
    HoldAndRelease(4);
    EXPECT_EQ(Playing(), 1);
    garage->upgradeLevelKind3 = 4;
    backfire->Start();
    HoldAndRelease(4);
    EXPECT_EQ(Playing(), 2) << "the second source was stopped";
    soundSet->third = nullptr;
    EXPECT_EQ(Catch([&] { HoldAndRelease(1); }).className, "NullReferenceException");
    EXPECT_EQ(Playing(), -1) << "the current source stops first";
}

// --- Blow-off flash ---

class FlashTest : public CarSoundTest
{
protected:
    // The flash two levels under the body, with two sounds.
    game::BlowOffFlash* Make(::GameObject& under)
    {
        ::GameObject& model = Child(under, "Model");
        flashObject = &Child(model, "Flash");
        puff = MakeClip(audiokittest::Constant(0.5f, 480));
        sounds[0] = AddSource(*flashObject, puff, false);
        sounds[1] = AddSource(*flashObject, puff, false);
        flash = AddScript<game::BlowOffFlash>(*flashObject);
        flash->sounds = game::BlowOffFlash::SoundArray::New(2);
        (*flash->sounds)[0] = sounds[0].managed;
        (*flash->sounds)[1] = sounds[1].managed;
        return flash;
    }
    int PlayingCount() const { return int(sounds[0].native->IsPlaying()) + int(sounds[1].native->IsPlaying()); }

    ::GameObject* flashObject = nullptr;
    AudioClip* puff = nullptr;
    RigSource sounds[2]{};
    game::BlowOffFlash* flash = nullptr;
};

TEST_F(FlashTest, ShownOnlyWithTheRightSetUp)
{
    struct Row
    {
        int value0;
        int value2;
        int value3;
        bool shown;
    };
    for (const Row& row : {Row{2, 1, 0, true}, Row{2, 0, 1, true}, Row{2, 0, 0, false}, Row{1, 1, 1, false},
                           Row{0, 0, 0, false}})
    {
        garage->upgradeLevelKind0 = row.value0;
        garage->upgradeLevelKind2 = row.value2;
        garage->upgradeLevelKind8 = row.value3;
        Make(*rig.body);
        EXPECT_EQ(flash->ShouldShow(), row.shown) << row.value0 << row.value2 << row.value3;
        RunFrame();
        EXPECT_EQ(flashObject->IsSelfActive(), row.shown) << row.value0 << row.value2 << row.value3;
    }
}

TEST_F(FlashTest, GrowsToFullSizeInANinthOfASecondOncePerRevDrop)
{
    garage->upgradeLevelKind0 = 2;
    garage->upgradeLevelKind2 = 1;
    Make(*rig.body);
    RunFrame();
    EXPECT_EQ(flash->drivetrain.Get(), rig.drivetrain);
    EXPECT_EQ(flashObject->GetTransform().GetLocalScale(), Vector3f(0, 0, 0));
    // An upshift's rev drop: 6000 to 2500 rpm.
    game::RevDropDetector* detector = rig.drivetrain->revDrop.Get();
    detector->Update(6000.0f);
    detector->Update(2500.0f);
    EXPECT_TRUE(flash->playing);
    EXPECT_EQ(PlayingCount(), 1);
    EXPECT_FLOAT_EQ(sounds[0].native->IsPlaying() ? sounds[0].native->GetVolume() : sounds[1].native->GetVolume(),
                    1.0f);
    // 9 per second at 1/60 s a frame: 0.15 a frame, full size passed on the seventh frame.
    for (int frame = 1; frame <= 6; ++frame)
    {
        RunFrame();
        EXPECT_NEAR(flashObject->GetTransform().GetLocalScale().x, 0.15f * frame, 1e-5f) << frame;
    }
    RunFrame();
    EXPECT_FALSE(flash->playing);
    EXPECT_EQ(flashObject->GetTransform().GetLocalScale(), Vector3f(0, 0, 0));
}

TEST_F(FlashTest, WithoutADrivetrainTwoLevelsUpTheObjectGoes)
{
    garage->upgradeLevelKind0 = 2;
    garage->upgradeLevelKind2 = 1;
    // Under the car root: the root has no drivetrain.
    Make(*rig.root);
    const int id = flashObject->GetInstanceID();
    RunFrame();
    RunFrame();
    EXPECT_EQ(Object::LookupInstanceID(id), nullptr);
}

TEST_F(FlashTest, AnEmptySoundArrayRaisesAtTheFirstRevDrop)
{
    garage->upgradeLevelKind0 = 2;
    garage->upgradeLevelKind2 = 1;
    Make(*rig.body);
    flash->sounds = game::BlowOffFlash::SoundArray::New(0);
    RunFrame();
    EXPECT_EQ(Catch([&] { flash->OnRevDrop(); }).className, "IndexOutOfRangeException");
}

// --- Impacts ---

TEST_F(CarSoundTest, ImpactsPlayOneOfTwoAndTheObjectHit)
{
    ::GameObject& holder = Child(*rig.body, "Impacts");
    AudioClip* bang = MakeClip(audiokittest::Constant(0.5f, 480));
    RigSource a = AddSource(holder, bang, false);
    RigSource b = AddSource(holder, bang, false);
    RigSource hit = AddSource(holder, bang, false);
    auto* impacts = AddScript<game::ImpactSounds>(holder);
    impacts->impactSourceA = a.managed;
    impacts->impactSourceB = b.managed;
    impacts->objectHitSource = hit.managed;
    int playedA = 0;
    int playedB = 0;
    for (int i = 0; i < 40; ++i)
    {
        a.native->Stop(true);
        b.native->Stop(true);
        impacts->PlayImpact(0.25f);
        ASSERT_NE(a.native->IsPlaying(), b.native->IsPlaying());
        (a.native->IsPlaying() ? playedA : playedB) += 1;
        EXPECT_FLOAT_EQ((a.native->IsPlaying() ? a : b).native->GetVolume(), 0.25f);
    }
    EXPECT_GT(playedA, 0);
    EXPECT_GT(playedB, 0);
    EXPECT_FALSE(hit.native->IsPlaying());
    impacts->PlayObjectHit(0.75f);
    EXPECT_TRUE(hit.native->IsPlaying());
    EXPECT_FLOAT_EQ(hit.native->GetVolume(), 0.75f);
    impacts->objectHitSource = nullptr;
    EXPECT_EQ(Catch([&] { impacts->PlayObjectHit(1.0f); }).className, "NullReferenceException");
}

// --- Music loop ---

class MusicLoopTest : public CarSoundTest
{
protected:
    void SetUp() override
    {
        CarSoundTest::SetUp();
        segment = double(60.0f / 140.0f * 16.0f);
        // The mixer starts a scheduled source on the frame its time falls in.
        segmentFrames = size_t(std::floor(segment * gametest::kMixRate));
        first = MakeClip(audiokittest::Constant(0.25f, segmentFrames));
        second = MakeClip(audiokittest::Constant(0.75f, segmentFrames));
        holder = &MakeObject("Music");
        player = AddScript<game::MusicLoopPlayer>(*holder);
        (*player->clips)[0] = Managed(first);
        (*player->clips)[1] = Managed(second);
    }
    // Mixes block by block, updating the player and the audio manager between blocks, until the clock
    // reaches the frame.
    void RunTo(size_t frame)
    {
        while (MixerClock() < frame)
        {
            player->Update();
            audio->Update();
            Mix(audiokittest::kBlock);
        }
    }

    double segment = 0.0;
    size_t segmentFrames = 0;
    AudioClip* first = nullptr;
    AudioClip* second = nullptr;
    ::GameObject* holder = nullptr;
    game::MusicLoopPlayer* player = nullptr;
};

TEST_F(MusicLoopTest, SegmentsJoinToTheSampleOnTheMixersClock)
{
    EXPECT_EQ(player->bpm, 140.0f);
    EXPECT_EQ(player->beatsPerSegment, 16);
    EXPECT_NEAR(player->SegmentLength(), 6.857, 0.001);
    Mix(4 * audiokittest::kBlock);
    player->Play();
    const double start = ke::AudioSettings::get_dspTime();
    EXPECT_EQ(player->nextSegmentTime, start);
    // Two sources under the player's object, by the fixed name.
    ASSERT_NE(player->sources.Get(), nullptr);
    ASSERT_NE((*player->sources)[0].Get(), nullptr);
    ASSERT_NE((*player->sources)[1].Get(), nullptr);
    EXPECT_EQ(holder->GetTransform().GetChildrenCount(), 2u);
    // The first segment is queued at once.
    player->Update();
    EXPECT_EQ(player->flip, 1);
    EXPECT_DOUBLE_EQ(player->nextSegmentTime, start + player->SegmentLength());
    // The second waits until the clock passes start + 5.857 s.
    const size_t startFrame = size_t(std::llround(start * gametest::kMixRate));
    const size_t queueFrame = size_t((start + player->SegmentLength() - 1.0) * gametest::kMixRate);
    RunTo(queueFrame - audiokittest::kBlock);
    EXPECT_EQ(player->flip, 1);
    RunTo(queueFrame + 2 * audiokittest::kBlock);
    EXPECT_EQ(player->flip, 0);
    EXPECT_DOUBLE_EQ(player->nextSegmentTime, start + 2.0 * player->SegmentLength());
    // The boundary: the last frame of the first clip, then the first of the second.
    const size_t boundary = startFrame + segmentFrames;
    RunTo(boundary + 4 * audiokittest::kBlock);
    const std::vector<float> around = Left(boundary - 2, 4);
    ASSERT_EQ(around.size(), 4u);
    EXPECT_EQ(around[0], 0.25f);
    EXPECT_EQ(around[1], 0.25f);
    EXPECT_EQ(around[2], 0.75f);
    EXPECT_EQ(around[3], 0.75f);
    EXPECT_EQ(Left(startFrame, 1)[0], 0.25f);
    EXPECT_EQ(Left(startFrame - 1, 1)[0], 0.0f);
}

TEST_F(MusicLoopTest, VolumeStopAndASegmentOfNoLength)
{
    player->SetVolume(0.5f);
    EXPECT_EQ(player->GetVolume(), 0.5f);
    player->Play();
    ::AudioSource* native =
        static_cast<::AudioSource*>(holder->GetTransform().GetChild(0).GetGameObject().QueryComponent<::AudioSource>());
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetVolume(), 0.5f);
    player->SetVolume(0.25f);
    EXPECT_EQ(native->GetVolume(), 0.25f);
    player->Update();
    audio->Update();
    Mix(audiokittest::kBlock);
    EXPECT_TRUE(native->IsPlaying());
    player->StopPlayback();
    EXPECT_FALSE(player->playing);
    EXPECT_FALSE(native->IsPlaying());
    EXPECT_EQ(native->GetVolume(), 1.0f);
    EXPECT_EQ(player->GetVolume(), 1.0f);
    // Playing again reuses the sources and goes on with the clip the loop came to.
    player->Play();
    EXPECT_EQ(holder->GetTransform().GetChildrenCount(), 2u);
    EXPECT_EQ(player->flip, 1);
    player->Stop();
    // bpm 0 (a segment without end) or no beats (one of no length): nothing is queued, and the warning
    // comes once.
    for (int row = 0; row < 2; ++row)
    {
        player->bpm = row == 0 ? 0.0f : 140.0f;
        player->beatsPerSegment = row == 0 ? 16 : 0;
        player->emptySegmentLogged = false;
        player->Play();
        ScopedLogCapture log;
        const int flip = player->flip;
        for (int i = 0; i < 3; ++i)
            player->Update();
        EXPECT_EQ(player->flip, flip) << row;
        EXPECT_EQ(log.Entries().size(), 1u) << row;
        player->Stop();
    }
}

} // namespace
} // namespace carsoundtest
