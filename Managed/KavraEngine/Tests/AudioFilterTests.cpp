// Script audio filters: managed behaviours with "OnAudioFilterRead" on a source's game object, first on the
// kit's capture output (blocks mixed by the test on the main thread, samples read back), then on the null
// output's own mixer thread, where a native unit after the source's groups reads the level.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "Managed/KavraEngine/Tests/AudioApiTestSupport.h"
#include "Managed/KavraEngine/Tests/AudioFilterTestImage.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/ScriptAudioBuffer.h"

namespace audioapitest
{
namespace
{
// The largest magnitude of the left side over the captured frames [first, end).
float PeakFrom(const float* frames, size_t count, size_t first)
{
    float peak = 0.0f;
    for (size_t i = first; i < count; ++i)
        peak = std::max(peak, std::fabs(frames[2 * i]));
    return peak;
}

class ManagedAudioFilterTest : public AudioApiTest
{
protected:
    void SetUp() override
    {
        AudioApiTest::SetUp();
        native->SetLoop(true);
        RecordedFilterCalls().Take();
    }

    // Plays the source and mixes blocks; answers the peak of the frames after the first block (the gain
    // ramp's block).
    float PlayAndMeasure(unsigned blocks = 4)
    {
        if (!native->IsPlaying())
            native->Play(0.0);
        manager->Update();
        const size_t start = size_t(manager->GetDSPClock()) + audiokittest::kBlock;
        Mix(*manager, blocks * audiokittest::kBlock);
        size_t count = 0;
        const float* frames = Captured(count);
        return PeakFrom(frames, count, start);
    }

    static AudioCustomFilter* FilterOf(ScriptBehaviour& behaviour)
    {
        return AudioCustomFilter::FromDSP(static_cast<AudioKit::DSP*>(behaviour.GetAudioFilterDSP()));
    }
};

TEST_F(ManagedAudioFilterTest, AHalvingFilterHalvesTheSourceInBlocksOfTheBufferLengthTimesTheChannels)
{
    const float plain = PlayAndMeasure();
    ASSERT_GT(plain, 0.1f);
    EXPECT_EQ(RecordedFilterCalls().Count(), 0u);

    ScriptBehaviour* half = AddFilter(*gameObject, "HalfVolume");
    ASSERT_NE(half, nullptr);
    ASSERT_NE(FilterOf(*half), nullptr);
    native->Stop(true);
    const float filtered = PlayAndMeasure();
    EXPECT_FLOAT_EQ(filtered, plain * 0.5f);

    const std::vector<FilterBlock> blocks = RecordedFilterCalls().Take();
    ASSERT_GE(blocks.size(), 4u);
    const void* shared = manager->GetScriptAudioBuffer()->GetStoredFilterArray();
    for (const FilterBlock& block : blocks)
    {
        EXPECT_EQ(block.length, int32_t(audiokittest::kBlock * 2));
        EXPECT_EQ(block.channels, 2);
        // The one shared array, reused while the block size holds.
        EXPECT_EQ(block.array, shared);
        // The capture output mixes on the calling thread.
        EXPECT_TRUE(block.onMainThread);
    }
    EXPECT_FALSE(FilterOf(*half)->IsInCallback());
}

TEST_F(ManagedAudioFilterTest, DisablingTheBehaviourBypassesItsFilter)
{
    ScriptBehaviour* half = AddFilter(*gameObject, "HalfVolume");
    const float filtered = PlayAndMeasure();
    half->SetEnabled(false);
    RecordedFilterCalls().Take();
    const float bypassed = PlayAndMeasure();
    EXPECT_FLOAT_EQ(filtered, bypassed * 0.5f);
    EXPECT_EQ(RecordedFilterCalls().Count(), 0u);
    half->SetEnabled(true);
    EXPECT_FLOAT_EQ(PlayAndMeasure(), filtered);
    EXPECT_GT(RecordedFilterCalls().Count(), 0u);
}

TEST_F(ManagedAudioFilterTest, AFilterThatRaisesLogsOncePerBlockAndPassesTheInput)
{
    const float plain = PlayAndMeasure();
    native->Stop(true);
    ScriptBehaviour* failing = AddFilter(*gameObject, "FailingFilter");
    ScopedLogCapture log;
    EXPECT_FLOAT_EQ(PlayAndMeasure(), plain);
    const size_t blocks = RecordedFilterCalls().Take().size();
    ASSERT_GT(blocks, 0u);
    size_t logged = 0;
    for (const ScopedLogCapture::Entry& entry : log.Entries())
        if (entry.text.find("the filter failed") != std::string::npos)
            ++logged;
    EXPECT_EQ(logged, blocks);
    EXPECT_EQ(FilterOf(*failing)->GetFailedBlockCount(), blocks);
}

TEST_F(ManagedAudioFilterTest, ASourceWithoutAClipPlaysItsScriptFilterUntilStopped)
{
    native->SetClip(nullptr);
    ScriptBehaviour* tone = AddFilter(*gameObject, "ToneFilter");
    AudioCustomFilter* filter = FilterOf(*tone);
    ASSERT_NE(filter, nullptr);
    {
        ScopedLogCapture log;
        source->Play();
        EXPECT_TRUE(log.Entries().empty());
    }
    EXPECT_TRUE(source->get_isPlaying());
    EXPECT_EQ(filter->GetPlayingSource(), native);
    manager->Update();
    const size_t start = size_t(manager->GetDSPClock());
    Mix(*manager, 4 * audiokittest::kBlock);
    size_t count = 0;
    const float* frames = Captured(count);
    // The filter's own output, fed with silence; the array the script pointed elsewhere never reaches it.
    const float peak = PeakFrom(frames, count, start);
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 0.25f);

    source->Stop();
    EXPECT_FALSE(source->get_isPlaying());
    EXPECT_EQ(filter->GetPlayingSource(), nullptr);
    manager->Update();
    const size_t stopped = size_t(manager->GetDSPClock());
    Mix(*manager, 2 * audiokittest::kBlock);
    EXPECT_FALSE(SoundsFrom(stopped));

    // Played again, then the behaviour goes: its filter stops the source it plays for.
    source->Play();
    EXPECT_TRUE(source->get_isPlaying());
    DestroyObjectImmediateChecked(tone, false);
    EXPECT_FALSE(source->get_isPlaying());
    EXPECT_EQ(native->GetMainChannel(), AudioKit::Channel());
}

TEST_F(ManagedAudioFilterTest, ASourceWithOnlyABuiltInFilterAndNoClipWarnsAndStaysSilent)
{
    native->SetClip(nullptr);
    ASSERT_NE(AddComponent(*gameObject, ClassID::AudioLowPassFilter, nullptr, nullptr), nullptr);
    ScopedLogCapture log;
    source->Play();
    EXPECT_FALSE(source->get_isPlaying());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(
        log.Entries()[0].text.rfind("Only custom filters can be played. Please add a custom filter or an "
                                    "audioclip to the audiosource (Source).",
                                    0),
        0u)
        << log.Entries()[0].text;
}

TEST_F(ManagedAudioFilterTest, AFilterRemovedAndAddedAgainDuringPlayRunsAgain)
{
    ScriptBehaviour* half = AddFilter(*gameObject, "HalfVolume");
    const float filtered = PlayAndMeasure();
    DestroyObjectImmediateChecked(half, false);
    RecordedFilterCalls().Take();
    const float plain = PlayAndMeasure();
    EXPECT_FLOAT_EQ(filtered, plain * 0.5f);
    EXPECT_EQ(RecordedFilterCalls().Count(), 0u);
    ASSERT_NE(AddFilter(*gameObject, "HalfVolume"), nullptr);
    EXPECT_FLOAT_EQ(PlayAndMeasure(), filtered);
}

TEST_F(ManagedAudioFilterTest, AFilterOnTheListenersGameObjectProcessesTheListenersBranch)
{
    const float plain = PlayAndMeasure();
    GameObject* listener = CreateGameObjectWithComponents("Ears", "Transform", "AudioListener", nullptr);
    ASSERT_NE(AddComponent(*listener, ClassID::AudioLowPassFilter, nullptr, nullptr), nullptr);
    ScriptBehaviour* half = AddFilter(*listener, "HalfVolume");
    ASSERT_NE(half, nullptr);
    // Both units joined the listener's group, in component order.
    std::vector<AudioKit::DSP*> units;
    CollectAudioFilterDSPs(*listener, units, false);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(AudioCustomFilter::FromDSP(units[0]), nullptr);
    EXPECT_NE(AudioCustomFilter::FromDSP(units[1]), nullptr);
    // The low-pass filter's default cutoff leaves the constant clip as it is; the script halves it.
    auto* lowPass = static_cast<AudioFilter*>(listener->FindComponentExactClass(ClassID::AudioLowPassFilter));
    lowPass->SetEnabled(false);
    EXPECT_NEAR(PlayAndMeasure(8), plain * 0.5f, 1e-4f);
    EXPECT_GT(RecordedFilterCalls().Count(), 0u);
}

// The null output's mixer thread: the filter runs there, attached for the call, and the level after the
// source's groups shows what it did.
class ManagedAudioFilterThreads : public AudioApiTest
{
protected:
    struct Probe
    {
        std::atomic<float> peak{0.0f};
        std::atomic<uint32_t> blocks{0};
    };

    void SetUp() override
    {
        nullOutput = true;
        AudioApiTest::SetUp();
        native->SetLoop(true);
        RecordedFilterCalls().Take();
        AudioKit::DSPDescription description;
        description.read = &ProbeRead;
        description.userData = &probe;
        ASSERT_EQ(manager->GetKitSystem()->createDSP(&description, &probeUnit), AudioKit::kOk);
        ASSERT_EQ(manager->GetFXUseVolGroup()->addDSP(probeUnit), AudioKit::kOk);
    }
    void TearDown() override
    {
        if (probeUnit != nullptr && manager->GetKitSystem() != nullptr)
            probeUnit->release();
        AudioApiTest::TearDown();
    }

    static int ProbeRead(AudioKit::DSP* dsp, float* in, float*, unsigned length, int channels)
    {
        void* user = nullptr;
        dsp->getUserData(&user);
        auto* self = static_cast<Probe*>(user);
        float peak = self->peak.load(std::memory_order_relaxed);
        for (size_t i = 0; i < size_t(length) * size_t(channels); ++i)
            peak = std::max(peak, std::fabs(in[i]));
        self->peak.store(peak, std::memory_order_relaxed);
        self->blocks.fetch_add(1, std::memory_order_release);
        return 0;
    }

    // The probe's peak over blocks mixed after this call (updating the kit meanwhile); the first blocks
    // are left out (the gain ramp, and changes not yet committed).
    float MeasureOnTheMixerThread(uint32_t blocks = 12)
    {
        manager->Update();
        const uint32_t settle = probe.blocks.load(std::memory_order_acquire) + 3;
        WaitForBlocks(settle);
        probe.peak.store(0.0f, std::memory_order_relaxed);
        WaitForBlocks(settle + blocks);
        return probe.peak.load(std::memory_order_relaxed);
    }
    void WaitForBlocks(uint32_t count)
    {
        for (int i = 0; i < 5000 && probe.blocks.load(std::memory_order_acquire) < count; ++i)
        {
            manager->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(probe.blocks.load(std::memory_order_acquire), count);
    }

    Probe probe;
    AudioKit::DSP* probeUnit = nullptr;
};

TEST_F(ManagedAudioFilterThreads, AHalvingFilterRunsOnTheMixerThreadAndHalvesTheSource)
{
    native->Play(0.0);
    const float plain = MeasureOnTheMixerThread();
    ASSERT_GT(plain, 0.1f);
    ScriptBehaviour* half = AddFilter(*gameObject, "HalfVolume");
    ASSERT_NE(half, nullptr);
    RecordedFilterCalls().Take();
    EXPECT_NEAR(MeasureOnTheMixerThread(), plain * 0.5f, 1e-6f);
    const std::vector<FilterBlock> blocks = RecordedFilterCalls().Take();
    ASSERT_GT(blocks.size(), 0u);
    for (const FilterBlock& block : blocks)
    {
        EXPECT_FALSE(block.onMainThread);
        EXPECT_EQ(block.channels, 2);
        EXPECT_EQ(block.length, blocks[0].length);
    }
    // Disabled: bypassed on the mixer thread too.
    half->SetEnabled(false);
    EXPECT_NEAR(MeasureOnTheMixerThread(), plain, 1e-6f);
    // Taken away while the mixer runs.
    DestroyObjectImmediateChecked(half, false);
    EXPECT_NEAR(MeasureOnTheMixerThread(), plain, 1e-6f);
}

TEST_F(ManagedAudioFilterThreads, AFilterThatRaisesOnTheMixerThreadPassesTheInput)
{
    native->Play(0.0);
    const float plain = MeasureOnTheMixerThread();
    ScriptBehaviour* failing = AddFilter(*gameObject, "FailingFilter");
    ScopedLogCapture log;
    EXPECT_NEAR(MeasureOnTheMixerThread(), plain, 1e-6f);
    EXPECT_GT(AudioCustomFilter::FromDSP(static_cast<AudioKit::DSP*>(failing->GetAudioFilterDSP()))
                  ->GetFailedBlockCount(),
              0u);
    DestroyObjectImmediateChecked(failing, false);
}
} // namespace
} // namespace audioapitest
