// The audio callbacks reached by their registered names, over the kit's capture output and the script
// runtime with the managed classes of KavraEngine.dll.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "Platform/Vantor/VantorInternalCalls.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Scripting/Bindings/Tests/BindingsTestRuntime.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace audiobindingstest
{
namespace
{
using PlayFn = void (*)(ScriptingObjectPtr, uint64_t);
using PlayScheduledFn = void (*)(ScriptingObjectPtr, double);
using SetFloatFn = void (*)(ScriptingObjectPtr, float);
using GetFloatFn = float (*)(ScriptingObjectPtr);
using SelfFn = void (*)(ScriptingObjectPtr);
using GetBoolFn = ScriptingBool (*)(ScriptingObjectPtr);
using OneShotFn = void (*)(ScriptingObjectPtr, ScriptingObjectPtr, float);
using DSPTimeFn = double (*)();

// The lookup yields an untyped pointer, so Fn has to match the callback's native signature
// exactly; nothing here checks it. An unknown name is recorded as a failure that prints the name.
// EXPECT is used because ASSERT needs a function returning void.
template <class Fn> vantor::InternalCall<Fn> Call(const char* name)
{
    const void* function = vantor::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return vantor::InternalCall<Fn>(function);
}

class AudioBindingsTest : public audiotest::AudioEngineTest
{
protected:
    void SetUp() override
    {
        // The runtime comes first, then the native classes through the hook and the base SetUp,
        // then the script record. The wrapper made at the end needs all of them.
        StartBindingsTestRuntimeOnce();
        extraClasses = &RegisterScriptingClasses;
        AudioEngineTest::SetUp();
        UseEngineImageForScripts();
        manager = MakeManager();
        // A constant 0.5 is non-zero from its first sample, so the first sounding frame a test
        // finds is the frame at which playback began.
        clip = MakeClip(audiokittest::FloatWav(audiokittest::Constant(0.5f, 4800)),
                        AudioClip::kDecompressOnLoad);
        ASSERT_TRUE(clip->LoadSound());
        GameObject* gameObject =
            CreateGameObjectWithComponents("Source", "Transform", "AudioSource", nullptr);
        source = static_cast<AudioSource*>(gameObject->FindComponentExactClass(ClassID::AudioSource));
        // Playback must begin only through the callback under test, or the measured start would
        // belong to something else.
        source->SetPlayOnAwake(false);
        source->SetClip(clip);
        self = ScriptingWrapperForObject(source);
        // A null wrapper would turn the tests into the null-receiver case. A fatal failure in
        // SetUp keeps the test body from running.
        ASSERT_NE(self, nullptr);
    }
    void TearDown() override
    {
        AudioEngineTest::TearDown();
        // The record is cleared last, after the base has taken down the objects that were created
        // while it was filled.
        ClearScriptManagerRecord();
    }

    AudioManager* manager = nullptr;
    AudioClip* clip = nullptr;
    AudioSource* source = nullptr;
    ScriptingObjectPtr self = nullptr;
};

TEST_F(AudioBindingsTest, PlayWithADelayInSamplesWarnsAndStartsThatLongAfterTheUpdate)
{
    uint64_t clock = 0;
    ScopedLogCapture log;
    // The delay counts samples at 44100 Hz while the output runs at 48000: 44100 samples are one
    // second, thus 48000 output frames. The extra 4096 frames leave room to see the sound begin.
    const size_t first = FirstSoundingAfter(
        *manager, [&] { Call<PlayFn>("KavraEngine.AudioSource::Play")(self, 44100); }, clock, 48000 + 4096);
    EXPECT_EQ(first, size_t(clock + 48000));
    EXPECT_TRUE(audiotest::AnyTextContains(
        log, "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"));
}

TEST_F(AudioBindingsTest, PlayWithoutADelayStartsAtOnceWithoutAWarning)
{
    uint64_t clock = 0;
    ScopedLogCapture log;
    const size_t first = FirstSoundingAfter(
        *manager, [&] { Call<PlayFn>("KavraEngine.AudioSource::Play")(self, 0); }, clock, 4096);
    EXPECT_EQ(first, size_t(clock));
    // The whole log must be empty, so a zero delay may not bring out the deprecation warning or
    // any other message.
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(Call<GetBoolFn>("KavraEngine.AudioSource::get_isPlaying")(self));
    Call<SelfFn>("KavraEngine.AudioSource::Stop")(self);
    EXPECT_FALSE(Call<GetBoolFn>("KavraEngine.AudioSource::get_isPlaying")(self));
}

TEST_F(AudioBindingsTest, ScheduledTimesBeforeZeroOrNaNStartAtOnce)
{
    for (double time : {-3.0, std::numeric_limits<double>::quiet_NaN()})
    {
        uint64_t clock = 0;
        // Mixing a block moves the clock on from zero, which tells a start at the current clock
        // from a start at time zero.
        Mix(*manager, audiokittest::kBlock);
        const size_t start = size_t(manager->GetDSPClock());
        const size_t first = FirstSoundingAfter(
            *manager, [&] { Call<PlayScheduledFn>("KavraEngine.AudioSource::PlayScheduled")(self, time); },
            clock, 4096);
        EXPECT_EQ(first, start) << time;
        // The source is silenced before the next round, whose first sounding frame would otherwise
        // come from this one.
        source->Stop(true);
    }
}

TEST_F(AudioBindingsTest, NonFinitePitchesWarnAndLeaveThePitch)
{
    source->SetPitch(1.5f);
    struct Row
    {
        float pitch;
        const char* warning;
    };
    for (const Row& row : {Row{std::numeric_limits<float>::infinity(),
                               "Attempt to set pitch to infinite value from script ignored!"},
                           Row{std::numeric_limits<float>::quiet_NaN(),
                               "Attempt to set pitch to NaN value from script ignored!"}})
    {
        // A fresh capture per row makes the count of one entry apply to a single call.
        ScopedLogCapture log;
        Call<SetFloatFn>("KavraEngine.AudioSource::set_pitch")(self, row.pitch);
        EXPECT_TRUE(audiotest::AnyTextContains(log, row.warning));
        EXPECT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(source->GetPitch(), 1.5f);
    }
    // Finite values still pass after the refusals. 0.5 and 0.25 are exact in binary, so plain
    // equality is enough.
    Call<SetFloatFn>("KavraEngine.AudioSource::set_pitch")(self, 0.5f);
    EXPECT_EQ(source->GetPitch(), 0.5f);
    Call<SetFloatFn>("KavraEngine.AudioSource::set_volume")(self, 0.25f);
    EXPECT_EQ(Call<GetFloatFn>("KavraEngine.AudioSource::get_volume")(self), 0.25f);
}

TEST_F(AudioBindingsTest, AOneShotOfNoClipDoesNothing)
{
    Call<OneShotFn>("KavraEngine.AudioSource::PlayOneShot")(self, nullptr, 1.0f);
    EXPECT_TRUE(source->GetOneShots().empty());
    // The same call with a real clip adds an entry, which shows that the empty list above came
    // from the null clip.
    Call<OneShotFn>("KavraEngine.AudioSource::PlayOneShot")(self, ScriptingWrapperForObject(clip), 0.5f);
    EXPECT_EQ(source->GetOneShots().size(), 1u);
}

TEST_F(AudioBindingsTest, ANullOrDestroyedSourceRaisesAndDoesNothingElse)
{
    // The unary plus turns each captureless lambda into a plain function pointer. Lambdas have
    // distinct types, and the initializer list needs a single one.
    const auto calls = {
        +[](ScriptingObjectPtr s) { Call<PlayFn>("KavraEngine.AudioSource::Play")(s, 0); },
        +[](ScriptingObjectPtr s)
        { Call<PlayScheduledFn>("KavraEngine.AudioSource::PlayScheduled")(s, 1.0); },
        +[](ScriptingObjectPtr s) { Call<SetFloatFn>("KavraEngine.AudioSource::set_pitch")(s, 2.0f); },
        +[](ScriptingObjectPtr s) { Call<SetFloatFn>("KavraEngine.AudioSource::set_volume")(s, 0.5f); },
        +[](ScriptingObjectPtr s) { Call<SelfFn>("KavraEngine.AudioSource::Stop")(s); },
        +[](ScriptingObjectPtr s) { Call<GetBoolFn>("KavraEngine.AudioSource::get_isPlaying")(s); },
    };
    for (auto call : calls)
        EXPECT_EQ(scriptingtest::Catch([&] { call(nullptr); }).className, "NullReferenceException");
    // The managed wrapper in self outlives the native source, so the second loop passes a non-null
    // receiver with no object behind it.
    DestroyGameObjectHierarchy(source->GetGameObject());
    for (auto call : calls)
        EXPECT_EQ(scriptingtest::Catch([&] { call(self); }).className, "NullReferenceException");
    // The time getter takes no receiver and still answers. No mixing happens between the two
    // reads, so they can be compared exactly.
    EXPECT_EQ(manager->GetDSPTime().seconds, Call<DSPTimeFn>("KavraEngine.AudioSettings::get_dspTime")());
}
} // namespace
} // namespace audiobindingstest
