// The managed audio API over the real audio module and the kit's capture output: starts read from the
// rendered frames, settings read back from the engine's source, the clip's callbacks through managed
// delegates, and the camera-device record.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Audio/AudioClip.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Audio/WebCamDevice.h"
#include "Managed/KavraEngine/Tests/EngineTestImage.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"

namespace audioapitest
{
namespace
{
namespace ke = kavraengine;
using enginetest::Catch;

// The wrapper's own fields, then the two callbacks.
static_assert(VANTOR_OFFSETOF(ke::AudioClip, m_PCMReaderCallback) == sizeof(vantor::EngineObjectLayout));
// The second callback sits exactly one pointer after the first. A field added before or between
// them stops the build here.
static_assert(VANTOR_OFFSETOF(ke::AudioClip, m_PCMSetPositionCallback) ==
              sizeof(vantor::EngineObjectLayout) + sizeof(void*));
// The flags follow a single pointer-sized field, so the offset is 8 on a 64-bit target.
static_assert(VANTOR_OFFSETOF(ke::WebCamDevice, m_Flags) == sizeof(void*));

// Pairs one native source and one clip with their managed wrappers. Tests act through the wrappers
// and check the result on the native objects or in the rendered frames. The mixer clock moves only
// when a test calls Mix, which is why start positions can be compared to the exact frame.
class ManagedAudioTest : public audiotest::AudioEngineTest
{
protected:
    void SetUp() override
    {
        enginetest::StartRuntimeOnce();
        // Assigned before the base SetUp is called, so it is in place while that runs.
        extraClasses = &RegisterScriptingClasses;
        AudioEngineTest::SetUp();
        ScriptManagerRecord& record = GetScriptManagerRecord();
        record.images = {ScriptingFindAssemblyImage("KavraEngine")};
        record.commonClasses.engineObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Object");
        record.commonClasses.component = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Component");
        auto* scripts = static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Runs once the record above is filled in and before the first wrapper is requested
        // further down.
        scripts->RebuildClassIDToScriptingClass();
        manager = MakeManager();
        // A constant clip: its first sample is the first sounding frame of the capture.
        clip = MakeClip(audiokittest::FloatWav(audiokittest::Constant(0.5f, 4800)),
                        AudioClip::kDecompressOnLoad);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on a
        // loaded clip and on non-null wrappers.
        ASSERT_TRUE(clip->LoadSound());
        GameObject* gameObject = CreateGameObjectWithComponents("Source", "Transform", "AudioSource", nullptr);
        native = static_cast<::AudioSource*>(gameObject->FindComponentExactClass(ClassID::AudioSource));
        // Leaves starting to the tests, so no sound is in the capture before they ask for it.
        native->SetPlayOnAwake(false);
        native->SetClip(clip);
        source = reinterpret_cast<ke::AudioSource*>(ScriptingWrapperForObject(native));
        managedClip = reinterpret_cast<ke::AudioClip*>(ScriptingWrapperForObject(clip));
        ASSERT_NE(source, nullptr);
        ASSERT_NE(managedClip, nullptr);
        // The list of heard callbacks is shared between tests, so lines left by an earlier one are
        // dropped.
        enginetest::Heard().clear();
    }
    void TearDown() override
    {
        // The script record stays filled while the base teardown runs and is cleared only
        // afterwards.
        AudioEngineTest::TearDown();
        ClearScriptManagerRecord();
    }

    // The frames are interleaved stereo: frame i has its left sample at 2 * i and its right one at
    // 2 * i + 1. The tests use the mixer clock directly as a frame index into this buffer.
    const float* Captured(size_t& count) const { return manager->GetKitSystem()->capturedFrames(&count); }

    // The first sounding frame of the capture at or after the clock of the manager's update that follows
    // play (the clock in clock); SIZE_MAX when nothing sounds.
    size_t FirstSoundingAfter(const std::function<void()>& play, uint64_t& clock, unsigned frames)
    {
        play();
        // Nothing is mixed between play and this read, so the clock is the index of the next frame
        // to be rendered.
        clock = manager->GetDSPClock();
        manager->Update();
        Mix(*manager, frames);
        size_t count = 0;
        const float* captured = Captured(count);
        // Searching from the clock skips whatever earlier rows of the same test left in the
        // capture.
        for (size_t i = size_t(clock); i < count; ++i)
            if (captured[2 * i] != 0.0f)
                return i;
        return SIZE_MAX;
    }

    // Whether any frame from first on sounds.
    bool SoundsFrom(size_t first) const
    {
        size_t count = 0;
        const float* captured = Captured(count);
        for (size_t i = first; i < count; ++i)
            if (captured[2 * i] != 0.0f || captured[2 * i + 1] != 0.0f)
                return true;
        // Also the answer when first is at or past the end of the capture, so a check for silence
        // means something only after a Mix.
        return false;
    }

    AudioManager* manager = nullptr;
    AudioClip* clip = nullptr;
    ::AudioSource* native = nullptr;
    // The wrapper of native; it stays usable as a managed object after the native source is
    // destroyed, while native itself does not.
    ke::AudioSource* source = nullptr;
    ke::AudioClip* managedClip = nullptr;
};

TEST_F(ManagedAudioTest, TheEngineHandsOutTheAudioWrappers)
{
    // Comparing the class pointers confirms that the reinterpret_cast in SetUp yields a wrapper of
    // the right type.
    EXPECT_EQ(static_cast<const void*>(reinterpret_cast<vantor::Object*>(source)->klass),
              static_cast<const void*>(vantor::ClassOf<ke::AudioSource>()));
    EXPECT_EQ(static_cast<const void*>(reinterpret_cast<vantor::Object*>(managedClip)->klass),
              static_cast<const void*>(vantor::ClassOf<ke::AudioClip>()));
    EXPECT_EQ(managedClip->m_PCMReaderCallback.Get(), nullptr);
    EXPECT_EQ(managedClip->m_PCMSetPositionCallback.Get(), nullptr);
}

// The delay counts samples at 44100 Hz whatever the output rate is: 22050 samples are 0.5 s, which
// is 24000 frames at 48000 Hz.
TEST_F(ManagedAudioTest, PlayStartsAtOnceAndTheDelayFormStartsThatManySamplesAt44100HzLaterWithAWarning)
{
    const char* deprecated =
        "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!";
    struct Row
    {
        bool withDelay;
        uint64_t delay;
        size_t framesLater; // at the output's 48000 Hz
        bool warns;
    };
    // The row with an explicit delay of 0 expects no warning, so the warning depends on the value
    // and not on which overload is called.
    for (const Row& row : {Row{false, 0, 0, false}, Row{true, 0, 0, false}, Row{true, 44100, 48000, true},
                           Row{true, 22050, 24000, true}})
    {
        uint64_t clock = 0;
        ScopedLogCapture log;
        // Renders 4096 frames past the expected start, so a late start is reported as a wrong
        // index and not as silence.
        const size_t first = FirstSoundingAfter(
            [&]
            {
                if (row.withDelay)
                    source->Play(row.delay);
                else
                    source->Play();
            },
            clock, unsigned(row.framesLater) + 4096);
        EXPECT_EQ(first, size_t(clock + row.framesLater)) << row.delay;
        EXPECT_TRUE(source->get_isPlaying());
        if (row.warns)
        {
            ASSERT_EQ(log.Entries().size(), 1u) << row.delay;
            // rfind with position 0 matches only at the beginning, so text after the expected
            // message is allowed.
            EXPECT_EQ(log.Entries()[0].text.rfind(deprecated, 0), 0u) << log.Entries()[0].text;
        }
        else
            EXPECT_TRUE(log.Entries().empty()) << row.delay;
        // The next row needs a stopped source, or the sound of this one would be taken for its
        // start.
        source->Stop();
        EXPECT_FALSE(source->get_isPlaying());
    }
}

TEST_F(ManagedAudioTest, PlayScheduledStartsAtThatSampleOfTheMixersClock)
{
    // Moves the clock away from zero, so a time wrongly taken as relative to now would give a
    // different start frame.
    Mix(*manager, 8 * audiokittest::kBlock);
    struct Row
    {
        double fromNow; // seconds added to dspTime; NaN for an absolute -1
        size_t framesLater;
    };
    // 0.25 s at 48000 Hz is 12000 frames. The NaN row schedules at -1, a time already past, and
    // expects the sound at once.
    for (const Row& row : {Row{0.5, 24000}, Row{0.25, 12000}, Row{std::nan(""), 0}})
    {
        const double now = ke::AudioSettings::get_dspTime();
        // Rounding removes the small error of the conversion to seconds and back, so the frame
        // number can be compared exactly.
        const size_t nowFrame = size_t(std::llround(now * 48000.0));
        ASSERT_EQ(nowFrame, size_t(manager->GetDSPClock()));
        const double time = std::isnan(row.fromNow) ? -1.0 : now + row.fromNow;
        uint64_t clock = 0;
        const size_t first =
            FirstSoundingAfter([&] { source->PlayScheduled(time); }, clock, unsigned(row.framesLater) + 4096);
        EXPECT_EQ(first, nowFrame + row.framesLater) << time;
        source->Stop();
        // Renders a block after the stop, so any tail of this row lies before the clock from which
        // the next row searches.
        Mix(*manager, audiokittest::kBlock);
    }
}

TEST_F(ManagedAudioTest, DspTimeAdvancesWithTheRenderedSamples)
{
    const double before = ke::AudioSettings::get_dspTime();
    Mix(*manager, 10 * audiokittest::kBlock);
    // The subtraction of two doubles can round, so this comparison allows a few units in the last
    // place; the one below compares the same clock value and is exact.
    EXPECT_DOUBLE_EQ(ke::AudioSettings::get_dspTime() - before, 10.0 * audiokittest::kBlock / 48000.0);
    EXPECT_EQ(ke::AudioSettings::get_dspTime(), manager->GetDSPTime().seconds);
}

TEST_F(ManagedAudioTest, SettingsReachTheSourceAndNonFinitePitchesAreRefused)
{
    // A value other than the refused ones, so each row below can show that the old pitch survived.
    source->set_pitch(1.5f);
    EXPECT_EQ(native->GetPitch(), 1.5f);
    struct Row
    {
        float pitch;
        const char* warning;
    };
    for (const Row& row : {Row{std::numeric_limits<float>::quiet_NaN(),
                               "Attempt to set pitch to NaN value from script ignored!"},
                           Row{std::numeric_limits<float>::infinity(),
                               "Attempt to set pitch to infinite value from script ignored!"},
                           Row{-std::numeric_limits<float>::infinity(),
                               "Attempt to set pitch to infinite value from script ignored!"}})
    {
        // A fresh capture for each row, so exactly one entry means one warning per refused value.
        ScopedLogCapture log;
        source->set_pitch(row.pitch);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].text.rfind(row.warning, 0), 0u) << log.Entries()[0].text;
        EXPECT_EQ(native->GetPitch(), 1.5f);
    }
    // 0.25 has an exact float representation, so the round trip can be compared without a
    // tolerance.
    source->set_volume(0.25f);
    EXPECT_EQ(source->get_volume(), 0.25f);
    EXPECT_EQ(native->GetVolume(), 0.25f);
    source->set_priority(200);
    EXPECT_EQ(native->GetPriority(), 200);
}

TEST_F(ManagedAudioTest, ANullClipClearsTheSourceAndAnotherClipStopsIt)
{
    source->Play();
    manager->Update();
    AudioClip* other = MakeClip(audiokittest::FloatWav(audiokittest::Constant(0.25f, 4800)),
                                AudioClip::kDecompressOnLoad);
    ASSERT_TRUE(other->LoadSound());
    // Replaces the clip while the source plays. The stop is checked before the clip is cleared, so
    // it is the swap that caused it.
    source->set_clip(reinterpret_cast<ke::AudioClip*>(ScriptingWrapperForObject(other)));
    EXPECT_EQ(native->GetClip(), other);
    EXPECT_FALSE(source->get_isPlaying());
    source->set_clip(nullptr);
    EXPECT_EQ(native->GetClip(), nullptr);
}

TEST_F(ManagedAudioTest, StopAlsoStopsTheOneShots)
{
    source->Play();
    source->PlayOneShot(managedClip, 0.5f);
    source->PlayOneShot(nullptr, 1.0f); // plays nothing
    // The main playback is not counted among the one-shots and the null clip adds none, which
    // leaves one entry.
    ASSERT_EQ(native->GetOneShots().size(), 1u);
    manager->Update();
    Mix(*manager, audiokittest::kBlock);
    // Shows that there was sound at all; without this the silence checked below would prove
    // nothing.
    ASSERT_TRUE(SoundsFrom(0));
    source->Stop();
    EXPECT_FALSE(source->get_isPlaying());
    EXPECT_TRUE(native->GetOneShots().empty());
    manager->Update();
    // Read after the update that follows Stop, so only frames rendered from here on have to be
    // silent.
    const size_t stopped = size_t(manager->GetDSPClock());
    Mix(*manager, 4 * audiokittest::kBlock);
    EXPECT_FALSE(SoundsFrom(stopped));

    // A one-shot alone, then Stop.
    source->PlayOneShot(managedClip, 1.0f);
    manager->Update();
    const size_t shot = size_t(manager->GetDSPClock());
    Mix(*manager, audiokittest::kBlock);
    EXPECT_TRUE(SoundsFrom(shot));
    // Play was not called again, so this Stop has to reach the one-shot with no main playback
    // running.
    source->Stop();
    manager->Update();
    const size_t after = size_t(manager->GetDSPClock());
    Mix(*manager, 4 * audiokittest::kBlock);
    EXPECT_FALSE(SoundsFrom(after));
}

TEST_F(ManagedAudioTest, ADisabledSourceRefusesToPlay)
{
    source->set_enabled(false);
    ScopedLogCapture log;
    uint64_t clock = 0;
    // SIZE_MAX means that none of the 4096 rendered frames carried sound on the left side.
    EXPECT_EQ(FirstSoundingAfter([&] { source->Play(); }, clock, 4096), SIZE_MAX);
    EXPECT_TRUE(audiotest::AnyTextContains(log, "Can not play a disabled audio source"));
    EXPECT_FALSE(source->get_isPlaying());
}

TEST_F(ManagedAudioTest, ADestroyedSourceRaisesNullReference)
{
    // Destroys the native source but leaves its wrapper, so native must not be used after this
    // line. The clip is not part of that hierarchy, so the calls that take managedClip fail
    // because of the source.
    DestroyGameObjectHierarchy(native->GetGameObject());
    const std::vector<std::function<void()>> calls = {
        [&] { source->Play(); },
        [&] { source->Play(44100); },
        [&] { source->PlayScheduled(1.0); },
        [&] { source->Stop(); },
        [&] { source->get_isPlaying(); },
        [&] { source->get_volume(); },
        [&] { source->set_volume(0.5f); },
        [&] { source->set_pitch(2.0f); },
        [&] { source->set_clip(managedClip); },
        [&] { source->PlayOneShot(managedClip, 1.0f); },
        [&] { source->set_priority(3); },
    };
    // The index in the failure message tells which call of the list above did not raise.
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(Catch(calls[i]).className, "NullReferenceException") << i;
    // The clock is static and needs no source, so it still answers.
    EXPECT_EQ(Catch([] { ke::AudioSettings::get_dspTime(); }).className, "(nothing raised)");
}

TEST_F(ManagedAudioTest, ClipCallbacksRunWhenSetAndDoNothingWhenUnset)
{
    auto* samples = vantor::ArrayOf<float>::New(256);
    // With no delegate set, both calls have to return quietly instead of raising a null reference.
    managedClip->InvokeSampleReadCallback(samples);
    managedClip->InvokeSamplePositionCallback(7);
    EXPECT_TRUE(enginetest::Heard().empty());

    // The last argument is the number of parameters the method must take.
    const vantor::Method* read = vantor::FindMethod(vantor::ClassOf<enginetest::Listener>(), "SamplesRead", 1);
    const vantor::Method* position =
        vantor::FindMethod(vantor::ClassOf<enginetest::Listener>(), "PositionSet", 1);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(position, nullptr);
    // A combined read callback runs from its oldest member.
    managedClip->m_PCMReaderCallback = static_cast<ke::AudioClip::SampleReadCallback*>(vantor::DelegateCombine(
        vantor::DelegateNew<ke::AudioClip::SampleReadCallback>(nullptr, read),
        vantor::DelegateNew<ke::AudioClip::SampleReadCallback>(nullptr, read)));
    managedClip->m_PCMSetPositionCallback =
        vantor::DelegateNew<ke::AudioClip::SamplePositionCallback>(nullptr, position);
    // The delegate holds the same method twice, so one call is heard as two lines; the position
    // callback has one member and gives one line.
    managedClip->InvokeSampleReadCallback(samples);
    managedClip->InvokeSamplePositionCallback(7);
    EXPECT_EQ(enginetest::Heard(), (std::vector<std::string>{"samples 256", "samples 256", "position 7"}));

    // BeginInvoke hands the position to the pool boxed; EndInvoke waits for it.
    enginetest::Heard().clear();
    vantor::AsyncResult* pending = managedClip->m_PCMSetPositionCallback->BeginInvoke(-12, nullptr, nullptr);
    managedClip->m_PCMSetPositionCallback->EndInvoke(pending);
    // Started only after the first EndInvoke has returned, which fixes the order of the lines
    // compared below. The combined delegate runs both of its members here as well.
    pending = managedClip->m_PCMReaderCallback->BeginInvoke(samples, nullptr, nullptr);
    managedClip->m_PCMReaderCallback->EndInvoke(pending);
    EXPECT_EQ(enginetest::Heard(), (std::vector<std::string>{"position -12", "samples 256", "samples 256"}));
}

TEST_F(ManagedAudioTest, ACameraIsFrontFacingExactlyWhenBitZeroIsSet)
{
    struct Row
    {
        int32_t flags;
        bool frontFacing;
    };
    // 3 has another bit set beside bit zero, while 2 and -2 are non-zero with bit zero clear. A
    // test for any non-zero value would therefore fail on the last group.
    for (const Row& row : {Row{1, true}, Row{3, true}, Row{2, false}, Row{0, false}, Row{-2, false}})
    {
        ke::WebCamDevice device{enginetest::S("Back Camera"), row.flags};
        EXPECT_EQ(device.IsFrontFacing(), row.frontFacing) << row.flags;
        char name[32];
        // The name takes 11 characters and a terminator, so it fits the 32-byte buffer uncut.
        EXPECT_STREQ(vantor::StringToUtf8(device.GetName(), name, sizeof(name)), "Back Camera");
    }
}
} // namespace
} // namespace audioapitest
