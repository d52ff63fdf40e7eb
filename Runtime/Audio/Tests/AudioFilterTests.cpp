/*
 * Exercises the audio filter components, the listener and the reverb zone on real game objects,
 * and looks at the results in two ways. Parameter and attachment tests switch call recording on
 * around one step and compare the kit calls it made. Sound tests play a generated clip, mix a
 * number of frames and measure the captured output. Those depend on a fixed order: the source is
 * told to play, the manager is updated, the DSP clock is read, and only then are frames mixed, so
 * that the clock marks where the new sound begins in the capture.
 */
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
using audiotest::AudioEngineTest;
using audiotest::TakeRecordedNames;

constexpr float kFilterNaN = std::numeric_limits<float>::quiet_NaN();

class AudioFilterTest : public AudioEngineTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the manager is made with the helpers and the
        // engine state of the base fixture.
        AudioEngineTest::SetUp();
        manager = MakeManager();
    }

    template <class T> static T* Find(GameObject& gameObject)
    {
        // The lookup is by exact class, which is what makes the downcast valid. It gives null when
        // the object has no such component, as the removal test further down relies on.
        return static_cast<T*>(gameObject.FindComponentExactClass(T::kClassID));
    }

    // A game object with a transform, a source playing the samples (not started) and the named components.
    template <class... Names> AudioSource* MakeSourceWith(const std::vector<float>& samples, Names... names)
    {
        AudioClip* clip = MakeClip(audiokittest::FloatWav(samples), AudioClip::kDecompressOnLoad);
        // An EXPECT and not an ASSERT, since a fatal assertion returns void and cannot stand in a
        // function that returns a value.
        EXPECT_TRUE(clip->LoadSound());
        // The closing nullptr ends the variadic name list. Components are created in the order
        // named, so the extra ones come after the transform and the source.
        GameObject* gameObject =
            CreateGameObjectWithComponents("Source", "Transform", "AudioSource", names..., nullptr);
        auto* source = Find<AudioSource>(*gameObject);
        // With play-on-awake off, the sound starts only in PlayAndCapture, and the clock read
        // there lines up with the start.
        source->SetPlayOnAwake(false);
        source->SetClip(clip);
        return source;
    }

    // Plays the source from the next update and returns the captured left side from the update's clock.
    std::vector<float> PlayAndCapture(AudioSource& source, unsigned frames)
    {
        source.Play(0.0);
        manager->Update();
        // Read after the update and before the mix: this is the index of the first frame that the
        // mix below will add. Earlier frames in the capture belong to previous runs.
        const uint64_t clock = manager->GetDSPClock();
        Mix(*manager, frames);
        size_t count = 0;
        const float* captured = manager->GetKitSystem()->capturedFrames(&count);
        std::vector<float> left;
        // The capture is interleaved stereo and counted in frames, so frame i has its left sample
        // at 2 * i. With a clock of 4096 and a count of 24576 the result holds 20480 samples; a
        // clock at or past the count gives an empty result.
        for (size_t i = size_t(clock); i < count; ++i)
            left.push_back(captured[2 * i]);
        return left;
    }

    // Root mean square over the half-open range [first, last). The range must be non-empty and lie
    // inside the samples, as neither is checked here. The two samples 0.5 and -0.5 give sqrt(0.5 /
    // 2) = 0.5.
    static double RmsOf(const std::vector<float>& samples, size_t first, size_t last)
    {
        double sum = 0.0;
        for (size_t i = first; i < last; ++i)
            sum += double(samples[i]) * double(samples[i]);
        return std::sqrt(sum / double(last - first));
    }

    // The (index, value) pairs of the recorded parameter pushes since the last take.
    static std::vector<std::pair<int, float>> TakeParameterPushes()
    {
        std::vector<std::string> lines;
        // The overload with a vector hands back whole call lines with their arguments, which the
        // parsing below needs.
        TakeRecordedNames(&lines);
        std::vector<std::pair<int, float>> out;
        for (const std::string& line : lines)
        {
            int index = 0;
            float value = 0.0f;
            // Both fields must parse, so lines of other kit calls drop out. "DSP::setParameter(3,
            // 0.5)" becomes the pair (3, 0.5).
            if (std::sscanf(line.c_str(), "DSP::setParameter(%d, %g)", &index, &value) == 2)
                out.emplace_back(index, value);
        }
        return out;
    }

    // Keeps the push order, so comparing the result checks the order of the parameters as well as
    // which ones were sent.
    static std::vector<int> Indices(const std::vector<std::pair<int, float>>& pushes)
    {
        std::vector<int> out;
        for (const auto& push : pushes)
            out.push_back(push.first);
        return out;
    }

    AudioManager* manager = nullptr;
};

TEST_F(AudioFilterTest, EachFilterPushesItsParametersInItsOrderWhenEnabled)
{
    // The indices are the exact sequence one Update must push. The echo's list goes from 1 to 3:
    // parameter 2 is not sent.
    struct Case
    {
        const char* name;
        int type;
        std::vector<int> indices;
    };
    const Case cases[] = {
        {"AudioLowPassFilter", AudioKit::kDSPTypeLowPass, {0, 1}},
        {"AudioHighPassFilter", AudioKit::kDSPTypeHighPass, {0, 1}},
        {"AudioEchoFilter", AudioKit::kDSPTypeEcho, {0, 1, 3, 4}},
        {"AudioChorusFilter", AudioKit::kDSPTypeChorus, {0, 1, 2, 3, 4, 5, 6}},
        {"AudioDistortionFilter", AudioKit::kDSPTypeDistortion, {0}},
        {"AudioReverbFilter", AudioKit::kDSPTypeSFXReverb, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    };
    for (const Case& c : cases)
    {
        GameObject* gameObject =
            CreateGameObjectWithComponents("Filtered", "Transform", "AudioSource", c.name, nullptr);
        ASSERT_EQ(gameObject->GetComponentCount(), 3) << c.name;
        // Index 2 follows from the creation order: transform 0, source 1, filter 2. The count
        // check above guards the access and shows that no further component was added.
        auto* filter = static_cast<AudioFilter*>(gameObject->GetComponentPtrAtIndex(2));
        ASSERT_NE(filter->GetDSP(), nullptr) << c.name;
        int type = 0;
        filter->GetDSP()->getType(&type);
        EXPECT_EQ(type, c.type) << c.name;
        bool bypass = true;
        filter->GetDSP()->getBypass(&bypass);
        EXPECT_FALSE(bypass) << c.name;
        // Recording covers just this one Update, so pushes made while the object was created or
        // enabled do not get into the comparison.
        AudioKit::TestHooks::SetRecording(true);
        filter->Update();
        AudioKit::TestHooks::SetRecording(false);
        EXPECT_EQ(Indices(TakeParameterPushes()), c.indices) << c.name;

        // Disabling bypasses the unit but does not release it, so GetDSP can still be used on the
        // next line.
        filter->SetEnabled(false);
        filter->GetDSP()->getBypass(&bypass);
        EXPECT_TRUE(bypass) << c.name;
        DestroyGameObjectHierarchy(*gameObject);
    }
}

TEST_F(AudioFilterTest, ReverbFilterPresetOverwritesItsFieldsButKeepsDryLevelAndReflectionsDelay)
{
    GameObject* gameObject =
        CreateGameObjectWithComponents("Reverb", "Transform", "AudioSource", "AudioReverbFilter", nullptr);
    auto* reverb = Find<AudioReverbFilter>(*gameObject);
    reverb->SetRoom(-200.0f);
    reverb->SetDryLevel(-300.0f);
    reverb->SetReflectionsDelay(0.05f);
    // The preset comes after the three setters, so that it has values to overwrite. Room goes from
    // -200 to -1000, while the dry level of -300 and the reflections delay of 0.05 survive.
    reverb->SetReverbPreset(5);
    AudioKit::TestHooks::SetRecording(true);
    reverb->Update();
    AudioKit::TestHooks::SetRecording(false);
    const std::vector<std::pair<int, float>> pushes = TakeParameterPushes();
    ASSERT_EQ(pushes.size(), 14u);
    // All fourteen parameters are pushed in index order, so position i in the list is parameter i.
    EXPECT_EQ(pushes[0].second, -300.0f);
    EXPECT_EQ(pushes[1].second, -1000.0f);
    EXPECT_EQ(pushes[2].second, -6000.0f);
    EXPECT_EQ(pushes[3].second, 0.5f);
    EXPECT_EQ(pushes[6].second, 0.05f);
    EXPECT_EQ(pushes[7].second, -1104.0f);
    EXPECT_EQ(reverb->GetRoom(), -1000.0f);

    // Presets outside 0..26 leave the stored fields standing.
    for (int preset : {-1, 27, 1000})
    {
        reverb->SetReverbPreset(preset);
        // Set after the preset, so the value reads back unchanged only if the preset number does
        // not get in the way of later setters.
        reverb->SetRoom(-123.0f);
        EXPECT_EQ(reverb->GetRoom(), -123.0f) << preset;
    }
}

TEST_F(AudioFilterTest, StoredFieldsClampAndNaNReadsAsTheDefault)
{
    GameObject* gameObject =
        CreateGameObjectWithComponents("Stored", "Transform", "AudioSource", "AudioEchoFilter",
                                       "AudioLowPassFilter", "AudioReverbFilter", nullptr);
    auto* echo = Find<AudioEchoFilter>(*gameObject);
    auto* lowPass = Find<AudioLowPassFilter>(*gameObject);
    auto* reverb = Find<AudioReverbFilter>(*gameObject);

    struct EchoCase
    {
        unsigned stored;
        unsigned loaded;
    };
    // 777 lies inside the allowed range, so the setter keeps it, and it is distinctive enough to
    // be found in the written bytes.
    echo->SetDelay(777);
    const std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*echo);
    const unsigned marker = 777;
    // The size serves as "not found". The search steps by four, so it expects the delay on a
    // four-byte boundary, and it has no break, so the last match counts.
    size_t offset = bytes.size();
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        if (std::memcmp(&bytes[i], &marker, 4) == 0)
            offset = i;
    ASSERT_LT(offset, bytes.size());
    // The loaded range is 10 to 5000. The case 0xffffffff has to end at the upper limit, which
    // shows that the value is compared unsigned: read as a signed -1 it would be clamped to 10.
    for (const EchoCase& c :
         {EchoCase{3, 10}, EchoCase{0, 10}, EchoCase{250, 250}, EchoCase{0xffffffffu, 5000}})
    {
        std::vector<uint8_t> patched = bytes;
        std::memcpy(&patched[offset], &c.stored, 4);
        objectmodeltest::ReadStoredForm(*echo, patched);
        EXPECT_EQ(echo->GetDelay(), c.loaded) << c.stored;
    }
    // A NaN stored decay ratio loads as the default.
    echo->SetDecayRatio(0.25f);
    // 0.25 is exact in binary, so its bytes can be matched directly. If no word matched, nothing
    // would be patched and the ratio would load as 0.25, which fails the check for 0.5.
    std::vector<uint8_t> hostile = objectmodeltest::WriteStoredForm(*echo);
    const float quarter = 0.25f;
    for (size_t i = 0; i + 4 <= hostile.size(); i += 4)
        if (std::memcmp(&hostile[i], &quarter, 4) == 0)
            std::memcpy(&hostile[i], &kFilterNaN, 4);
    objectmodeltest::ReadStoredForm(*echo, hostile);
    EXPECT_EQ(echo->GetDecayRatio(), 0.5f);

    // The setter clamps just as loading does, and the push below shows that the unit receives the
    // clamped delay converted to float, 10.0.
    echo->SetDelay(3);
    EXPECT_EQ(echo->GetDelay(), 10u);
    AudioKit::TestHooks::SetRecording(true);
    echo->Update();
    AudioKit::TestHooks::SetRecording(false);
    const std::vector<std::pair<int, float>> pushes = TakeParameterPushes();
    ASSERT_FALSE(pushes.empty());
    EXPECT_EQ(pushes[0], std::make_pair(0, 10.0f));

    // NaN compares false with both limits, so a plain clamp may let it through; the setters
    // replace it by the field's default instead. An ordinary large number is clamped to the upper
    // limit.
    lowPass->SetCutoffFrequency(kFilterNaN);
    EXPECT_EQ(lowPass->GetCutoffFrequency(), 5000.0f);
    lowPass->SetCutoffFrequency(1.0e9f);
    EXPECT_EQ(lowPass->GetCutoffFrequency(), 22000.0f);
    reverb->SetDecayTime(kFilterNaN);
    EXPECT_EQ(reverb->GetDecayTime(), 1.0f);
    reverb->SetReflectionsDelay(kFilterNaN);
    EXPECT_EQ(reverb->GetReflectionsDelay(), 0.0f);

    // The low-pass curve gets its one key from the cutoff at the consistency check.
    lowPass->Reset();
    // The cutoff stood at 22000 before the reset, which would give a key of 1 - 22000 / 22000 = 0.
    // The expected value of about 0.773 therefore also shows that the cutoff went back to 5000
    // first.
    ASSERT_EQ(lowPass->GetLowpassLevelCurve().GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(lowPass->GetLowpassLevelCurve().GetKey(0).value, 1.0f - 5000.0f / 22000.0f);
}

TEST_F(AudioFilterTest, LowPassOnASourceKeepsLowsAndCutsHighs)
{
    // One second at 48 kHz, longer than the 40000 frames captured, so the tone does not run out
    // inside the measured window.
    constexpr size_t kFrames = 48000;
    // Returns a linear RMS, not decibels; the decibels are formed below from the ratio of two
    // runs. Both runs carry the filter and differ only in whether it is enabled, so everything
    // else in the path cancels out.
    auto gainDb = [&](double frequency, bool filtered)
    {
        AudioSource* source =
            MakeSourceWith(audiokittest::Sine(frequency, kFrames, 0.5f), "AudioLowPassFilter");
        auto* lowPass = Find<AudioLowPassFilter>(source->GetGameObject());
        lowPass->SetCutoffFrequency(1000.0f);
        lowPass->SetEnabled(filtered);
        const std::vector<float> out = PlayAndCapture(*source, 40000);
        // Leaves out the first 24000 frames, so that the start of the sound and the settling of
        // the filter do not count.
        const double rms = RmsOf(out, 24000, 36000);
        // The source is stopped and destroyed before the next run, so each tone is measured alone.
        source->Stop(true);
        DestroyGameObjectHierarchy(source->GetGameObject());
        return rms;
    };
    const double lowPlain = gainDb(100.0, false);
    const double lowCut = gainDb(100.0, true);
    const double highPlain = gainDb(10000.0, false);
    const double highCut = gainDb(10000.0, true);
    // The plain runs are divisors below; a silent one would make the ratios meaningless.
    ASSERT_GT(lowPlain, 0.01);
    ASSERT_GT(highPlain, 0.01);
    // 0.5 dB allows a change of about 6 percent in amplitude, and -20 dB asks for less than a
    // tenth of it.
    EXPECT_LT(std::fabs(20.0 * std::log10(lowCut / lowPlain)), 0.5);
    EXPECT_LT(20.0 * std::log10(highCut / highPlain), -20.0);
}

TEST_F(AudioFilterTest, EchoOnASourceRepeatsAnImpulseAtItsDelay)
{
    std::vector<float> impulse(48000, 0.0f);
    impulse[0] = 1.0f;
    AudioSource* source = MakeSourceWith(impulse, "AudioEchoFilter");
    auto* echo = Find<AudioEchoFilter>(source->GetGameObject());
    // 250 ms at 48 kHz is 12000 frames, the distance used in the checks below.
    echo->SetDelay(250);
    const std::vector<float> out = PlayAndCapture(*source, 20000);
    // The impulse's position is searched for and not assumed to be frame 0, as the start may come
    // later than the clock. SIZE_MAX means nothing was heard.
    size_t first = SIZE_MAX;
    for (size_t i = 0; i < out.size() && first == SIZE_MAX; ++i)
        if (out[i] != 0.0f)
            first = i;
    ASSERT_NE(first, SIZE_MAX);
    ASSERT_LT(first + 12000, out.size());
    EXPECT_NE(out[first + 12000], 0.0f);
    // Exact zeros are required between the impulse and its repeat: an echo that came early or was
    // smeared would show up here.
    for (size_t i = first + 1; i < first + 12000; ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
}

TEST_F(AudioFilterTest, ReverbFilterOnASourceLeavesATail)
{
    std::vector<float> burst(48000, 0.0f);
    // The sign flips every 24 frames, a period of 48 frames or 1 kHz at 48 kHz. The burst lasts
    // 2400 frames, 50 ms, and the rest of the clip is silence.
    for (size_t i = 0; i < 2400; ++i)
        burst[i] = (i / 24) % 2 == 0 ? 0.5f : -0.5f;
    AudioSource* source = MakeSourceWith(burst, "AudioReverbFilter");
    auto* reverb = Find<AudioReverbFilter>(source->GetGameObject());
    reverb->SetReverbPreset(8);
    reverb->Update();
    const std::vector<float> out = PlayAndCapture(*source, 24000);
    // Long after the dry burst the reverb still sounds.
    EXPECT_GT(RmsOf(out, 9600, 14400), 1.0e-4);
}

TEST_F(AudioFilterTest, ALowPassRemovedAndAddedAgainDuringPlayLeavesAndRejoinsTheSource)
{
    AudioSource* source = MakeSourceWith(audiokittest::Sine(10000.0, 48000, 0.5f), "AudioLowPassFilter");
    // Three spans of 12000 frames and the updates between them are played from one clip. The loop
    // keeps the tone going, and 10 kHz makes 10000 whole periods in 48000 frames, so the join is
    // smooth.
    source->SetLoop(true);
    GameObject& gameObject = source->GetGameObject();
    Find<AudioLowPassFilter>(gameObject)->SetCutoffFrequency(1000.0f);
    const std::vector<float> cut = PlayAndCapture(*source, 12000);

    // From here on, pointers to the old filter are invalid, which is why the component is looked
    // up afresh each time.
    DestroyObjectImmediateChecked(Find<AudioLowPassFilter>(gameObject), false);
    ASSERT_EQ(Find<AudioLowPassFilter>(gameObject), nullptr);
    manager->Update();
    // Each change is followed by an update and then a clock read, so the frame number marks the
    // first frame mixed in the new state.
    const uint64_t removedAt = manager->GetDSPClock();
    Mix(*manager, 12000);

    EngineString error;
    auto* again = static_cast<AudioLowPassFilter*>(
        AddComponent(gameObject, ClassID::AudioLowPassFilter, nullptr, &error));
    ASSERT_NE(again, nullptr) << error.c_str();
    // A new component starts from its own default cutoff, so 1000 has to be set again for the
    // first and last spans to be comparable.
    again->SetCutoffFrequency(1000.0f);
    manager->Update();
    const uint64_t addedAt = manager->GetDSPClock();
    Mix(*manager, 12000);
    EXPECT_TRUE(source->IsPlaying());

    size_t count = 0;
    const float* captured = manager->GetKitSystem()->capturedFrames(&count);
    // Skips 4000 frames after the change and sums the next 6000, the divisor below. The cut span
    // is measured over the same offsets.
    auto rms = [&](uint64_t from)
    {
        double sum = 0.0;
        for (uint64_t i = from + 4000; i < from + 10000; ++i)
            sum += double(captured[2 * i]) * double(captured[2 * i]);
        return std::sqrt(sum / 6000.0);
    };
    // The last span ends furthest along, so this one bound also covers the reads for the earlier
    // span.
    ASSERT_GE(count, size_t(addedAt + 10000));
    const double plain = rms(removedAt);
    ASSERT_GT(plain, 0.01);
    EXPECT_LT(20.0 * std::log10(RmsOf(cut, 4000, 10000) / plain), -20.0);
    EXPECT_LT(20.0 * std::log10(rms(addedAt) / plain), -20.0);
}

TEST_F(AudioFilterTest, SourceDrivesItsLowPassCutoffFromTheCurve)
{
    AudioSource* source = MakeSourceWith(audiokittest::Constant(0.5f, 48000), "AudioLowPassFilter");
    auto* lowPass = Find<AudioLowPassFilter>(source->GetGameObject());
    const AnimationCurve::Key keys[] = {AnimationCurve::Key(0.0f, 0.0f), AnimationCurve::Key(1.0f, 1.0f)};
    lowPass->GetLowpassLevelCurve().Assign(keys, 2);
    source->SetMaxDistance(100.0f);
    // At 50 units out of a maximum of 100 the curve is read at 0.5, where it gives 0.5. The cutoff
    // then is 22000 - 21990 * 0.5 = 11005; a curve value of 1 would give 10.
    source->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(50.0f, 0.0f, 0.0f));
    GameObject* ear = CreateGameObjectWithComponents("Ear", "Transform", "AudioListener", nullptr);
    ASSERT_EQ(manager->GetActiveListener(), Find<AudioListener>(*ear));
    source->Play(0.0);
    // The update comes before Update3D, which is handed the main channel of the started source.
    manager->Update();
    ASSERT_TRUE(source->Update3D(source->GetMainChannel()));
    EXPECT_FLOAT_EQ(lowPass->GetCutoffFrequency(), 22000.0f - 21990.0f * 0.5f);
    float sent = 0.0f;
    // Reads the value back from the unit, which shows that the curve's result was sent on and not
    // just stored in the component.
    lowPass->GetDSP()->getParameter(0, &sent);
    EXPECT_FLOAT_EQ(sent, 22000.0f - 21990.0f * 0.5f);
}

TEST_F(AudioFilterTest, ListenerAttachesItsFiltersToTheListenerBranchInComponentOrder)
{
    AudioKit::TestHooks::SetRecording(true);
    GameObject* ear = CreateGameObjectWithComponents("Ear", "Transform", "AudioListener",
                                                     "AudioLowPassFilter", "AudioEchoFilter", nullptr);
    ASSERT_EQ(ear->GetComponentCount(), 4);
    AudioKit::TestHooks::SetRecording(false);
    // Throws away the calls made during creation, so the next take holds only what ApplyFilters
    // does.
    TakeRecordedNames();
    auto* listener = Find<AudioListener>(*ear);
    AudioKit::TestHooks::SetRecording(true);
    listener->ApplyFilters();
    AudioKit::TestHooks::SetRecording(false);
    std::vector<std::string> attached;
    for (const std::string& name : TakeRecordedNames())
        if (name == "DSP::remove" || name == "ChannelGroup::addDSP")
            attached.push_back(name);
    // Each unit is removed before it is added. That makes ApplyFilters repeatable: a second call
    // moves the units but does not attach them twice, hence the count of two below.
    EXPECT_EQ(attached, (std::vector<std::string>{"DSP::remove", "ChannelGroup::addDSP", "DSP::remove",
                                                  "ChannelGroup::addDSP"}));

    int attachedCount = 0;
    ASSERT_EQ(manager->GetFXIgnoreVolGroup()->getNumDSPs(&attachedCount), AudioKit::kOk);
    EXPECT_EQ(attachedCount, 2);

    // The branch is heard through: a source's 10 kHz tone is cut by the listener's low-pass at 1 kHz.
    Find<AudioEchoFilter>(*ear)->SetEnabled(false);
    // With the echo off, the difference between the two captures comes from the low-pass alone.
    Find<AudioLowPassFilter>(*ear)->SetCutoffFrequency(1000.0f);
    AudioSource* source = MakeSourceWith(audiokittest::Sine(10000.0, 48000, 0.5f));
    const std::vector<float> cut = PlayAndCapture(*source, 30000);
    Find<AudioLowPassFilter>(*ear)->SetEnabled(false);
    source->Stop(true);
    const std::vector<float> plain = PlayAndCapture(*source, 30000);
    ASSERT_GT(RmsOf(plain, 12000, 24000), 0.01);
    EXPECT_LT(20.0 * std::log10(RmsOf(cut, 12000, 24000) / RmsOf(plain, 12000, 24000)), -20.0);

    // The manager's close releases the built-in units; a reload attaches them again.
    source->Stop(true);
    manager->ReloadAudioSystem();
    // The unit is fetched again after the reload, since the earlier pointers went with the old
    // units. The cutoff of 1000 comes from the component, and both filters are attached although
    // both are disabled at this point.
    ASSERT_NE(Find<AudioLowPassFilter>(*ear)->GetDSP(), nullptr);
    float cutoff = 0.0f;
    Find<AudioLowPassFilter>(*ear)->GetDSP()->getParameter(0, &cutoff);
    EXPECT_EQ(cutoff, 1000.0f);
    ASSERT_EQ(manager->GetFXIgnoreVolGroup()->getNumDSPs(&attachedCount), AudioKit::kOk);
    EXPECT_EQ(attachedCount, 2);
}

TEST_F(AudioFilterTest, ListenerSendsItsAttributesAsListenerZero)
{
    GameObject* ear = CreateGameObjectWithComponents("Ear", "Transform", "AudioListener", nullptr);
    ear->QueryComponent<Transform>()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    AudioKit::TestHooks::SetRecording(true);
    Find<AudioListener>(*ear)->DoUpdate();
    AudioKit::TestHooks::SetRecording(false);
    std::vector<std::string> lines;
    TakeRecordedNames(&lines);
    // Position, velocity, forward and up of listener 0: forward and up are the transform's axes.
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 tests for a prefix. The velocity that follows is left open, and the
    // unrotated axes are looked for separately.
    EXPECT_EQ(lines[0].rfind("System::set3DListenerAttributes(0, (1 2 3), ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("(0 0 1), (0 1 0))"), std::string::npos) << lines[0];
    EXPECT_EQ(Find<AudioListener>(*ear)->GetLastPosition(), Vector3f(1.0f, 2.0f, 3.0f));
}

TEST_F(AudioFilterTest, ReverbZoneSendsItsPresetOrItsOwnValues)
{
    GameObject* place = CreateGameObjectWithComponents("Zone", "Transform", "AudioReverbZone", nullptr);
    auto* zone = Find<AudioReverbZone>(*place);
    ASSERT_NE(zone->GetReverb(), nullptr);
    EXPECT_EQ(zone->GetRoom(), -1000);

    // 27 is past the last preset row, so the zone sends its own fields: the room is the -500 set
    // here and not a preset's value.
    zone->SetReverbPreset(27);
    zone->SetRoom(-500);
    zone->ApplyProperties();
    AudioKit::ReverbProperties sent;
    ASSERT_EQ(zone->GetReverb()->getProperties(&sent), AudioKit::kOk);
    EXPECT_EQ(sent.room, -500);
    EXPECT_EQ(sent.environment, -1);
    EXPECT_EQ(sent.flags, 831u);

    // A preset chosen before a load replaces the fields and zeroes the rolloff factor.
    zone->SetReverbPreset(2);
    zone->SetRoomRolloffFactor(4.0f);
    // The fields are replaced at this call and not in SetReverbPreset, so even the rolloff factor
    // of 4 set after the preset ends as 0.
    zone->OnAfterLoad(0);
    EXPECT_EQ(zone->GetRoom(), -1000);
    EXPECT_EQ(zone->GetDecayTime(), 0.17f);
    EXPECT_EQ(zone->GetRoomRolloffFactor(), 0.0f);

    zone->SetMinDistance(8.0f);
    zone->SetMaxDistance(5.0f);
    // The maximum is raised to the minimum and not the other way round: 8 and 5 become 8 and 8. A
    // NaN minimum is replaced by the default of 10.
    zone->CheckConsistency();
    EXPECT_EQ(zone->GetMaxDistance(), 8.0f);
    zone->SetMinDistance(kFilterNaN);
    zone->CheckConsistency();
    EXPECT_EQ(zone->GetMinDistance(), 10.0f);

    zone->SetEnabled(false);
    bool active = true;
    // The reverb object outlives the disabling and is only made inactive.
    zone->GetReverb()->getActive(&active);
    EXPECT_FALSE(active);
}

TEST(AudioReverbPresets, RowsFollowTheKitsTable)
{
    ASSERT_EQ(GetReverbPresetRow(-1), nullptr);
    ASSERT_EQ(GetReverbPresetRow(27), nullptr);
    for (int i = 0; i < AudioReverbZone::kPresetCount; ++i)
    {
        const AudioKit::ReverbProperties& row = *GetReverbPresetRow(i);
        // The environment number runs one behind the row: row 0 has -1, row 26 has 25. Among the
        // modulation values checked below, only rows 23 and 25 depart from the common ones.
        EXPECT_EQ(row.environment, i - 1);
        EXPECT_EQ(row.hfReference, 5000.0f);
        EXPECT_EQ(row.lfReference, 250.0f);
        EXPECT_EQ(row.decayLFRatio, 1.0f);
        EXPECT_EQ(row.modulationTime, i == 23 ? 1.18f : 0.25f) << i;
        EXPECT_EQ(row.modulationDepth, i == 23 ? 0.348f : i == 25 ? 0.31f : 0.0f) << i;
    }
    EXPECT_EQ(GetReverbPresetRow(0)->flags, 831u);
    EXPECT_EQ(GetReverbPresetRow(26)->decayTime, 7.56f);
}
} // namespace
