#pragma once

// The built-in audio filters. Each wraps one kit signal-processing unit of a fixed type and pushes its
// stored settings into the unit's parameters. On a source's game object a filter processes that source
// (the source moves the units into its wet group); on the listener's game object the "FX_IgnoreVol"
// branch. The unit is made on first need (enable, or a source or listener collecting filters), bypassed
// while the filter is disabled, and released at destruction or at the manager's close. Stored NaN loads
// as the field's default. Main thread only; the units run in the kit's mixer.

#include "Platform/AudioKit/AudioKit.h"

#include <vector>

#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"

class GameObject;

// The units of the game object's built-in and script filters in component order (made when create is
// set); components without one are skipped. The source's wet group and the listener's branch take them.
void CollectAudioFilterDSPs(GameObject& gameObject, std::vector<AudioKit::DSP*>& out, bool create);

class AudioFilter : public Behaviour
{
    DECLARE_OBJECT_CLASS(AudioFilter, Behaviour)

    // The unit type of a class without a unit.
    static constexpr int kNoDSPType = 65536;

    AudioFilter(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode) {}
    // Releases the unit.
    ~AudioFilter() override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    // The clamps of the stored fields (NaN reads as the field's default).
    void CheckConsistency() override;
    // Behaviour's after-load, then the parameter push.
    void OnAfterLoad(int awakeMode) override;
    // The parameter push: the stored settings into the unit's parameters in the class's order; nothing
    // without a unit.
    void Update() override = 0;

    // The unit, made (bypassed while the filter is not enabled) when missing; null when it cannot be made
    // (no kit system, or the kit refused: a filter without a unit stays silent).
    AudioKit::DSP* GetOrCreateDSP();
    AudioKit::DSP* GetDSP() const { return m_DSP; }
    // Releases the unit (while the kit is up) and forgets it.
    void ReleaseDSP();
    int GetDSPType() const { return m_DSPType; }

protected:
    // Enable hook: unit made when missing, parameters pushed, bypass off. Disable hook: bypass on.
    void AddToManager() override;
    void RemoveFromManager() override;
    // The class's clamps, also applied to every read.
    virtual void ClampStoredValues() {}
    // A setter's work: the value clamped (NaN keeps the field), then the parameter push.
    void SetAndPush(float& field, float value, float low, float high);
    // Sends each value to the parameter of its index, in the order given.
    void SendParameters(std::initializer_list<std::pair<int, float>> parameters);

    int m_DSPType = kNoDSPType;

private:
    AudioKit::DSP* m_DSP = nullptr;
};

// The resonant cut-off shared by the low-pass and the high-pass: cutoff 5000 Hz (10..22000) and resonance
// 1 (1..10), sent as parameters 0 and 1. Not a class of its own in the class table: each filter declares
// AudioFilter its base there.
class AudioResonantFilter : public AudioFilter
{
public:
    // The parameter push.
    void Update() override;

    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    void SetCutoffFrequency(float cutoff);
    float GetResonanceQ() const { return m_ResonanceQ; }
    void SetResonanceQ(float q);

protected:
    AudioResonantFilter(MemoryLabel label, ObjectCreateMode mode, int dspType);
    // "m_CutoffFrequency", then the resonance under the filter's own name.
    template <class TransferFunction>
    void TransferCutoff(TransferFunction& transfer, const char* resonanceName)
    {
        transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
        transfer.Transfer(m_ResonanceQ, resonanceName);
    }
    void ClampStoredValues() override;
    void ResetCutoff();

private:
    float m_CutoffFrequency = 5000.0f;
    float m_ResonanceQ = 1.0f;
};

class AudioLowPassFilter : public AudioResonantFilter
{
    DECLARE_OBJECT_CLASS(AudioLowPassFilter, AudioFilter)

    AudioLowPassFilter(MemoryLabel label, ObjectCreateMode mode);

    // "m_CutoffFrequency", "m_LowpassResonanceQ", "lowpassLevelCustomCurve".
    DECLARE_OBJECT_SERIALIZE()
    // The clamps, then an empty curve gets the key (0, 1 - cutoff / 22000).
    void CheckConsistency() override;
    // Cutoff 5000, resonance 1, the curve emptied, then the consistency check.
    void Reset() override;

    AnimationCurve& GetLowpassLevelCurve() { return m_LowpassLevelCustomCurve; }

private:
    AnimationCurve m_LowpassLevelCustomCurve;
};

class AudioHighPassFilter : public AudioResonantFilter
{
    DECLARE_OBJECT_CLASS(AudioHighPassFilter, AudioFilter)

    AudioHighPassFilter(MemoryLabel label, ObjectCreateMode mode);

    // "m_CutoffFrequency", "m_HighpassResonanceQ".
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
};

class AudioEchoFilter : public AudioFilter
{
    DECLARE_OBJECT_CLASS(AudioEchoFilter, AudioFilter)

    AudioEchoFilter(MemoryLabel label, ObjectCreateMode mode);

    // "m_Delay" (unsigned, milliseconds), "m_DecayRatio", "m_WetMix", "m_DryMix".
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    // Parameters 0 delay, 1 decay ratio, 3 dry mix, 4 wet mix.
    void Update() override;

    unsigned GetDelay() const { return m_Delay; }
    void SetDelay(unsigned delay);
    float GetDecayRatio() const { return m_DecayRatio; }
    void SetDecayRatio(float ratio);
    float GetWetMix() const { return m_WetMix; }
    void SetWetMix(float mix);
    float GetDryMix() const { return m_DryMix; }
    void SetDryMix(float mix);

protected:
    void ClampStoredValues() override;

private:
    unsigned m_Delay = 500;
    float m_DecayRatio = 0.5f;
    float m_WetMix = 1.0f;
    float m_DryMix = 1.0f;
};

class AudioChorusFilter : public AudioFilter
{
    DECLARE_OBJECT_CLASS(AudioChorusFilter, AudioFilter)

    AudioChorusFilter(MemoryLabel label, ObjectCreateMode mode);

    // "m_DryMix", "m_WetMix1", "m_WetMix2", "m_WetMix3", "m_Delay", "m_Rate", "m_Depth".
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    // Parameters 0 to 6 in field order.
    void Update() override;

    float GetDryMix() const { return m_DryMix; }
    void SetDryMix(float mix);
    float GetDelay() const { return m_Delay; }
    void SetDelay(float delay);
    float GetRate() const { return m_Rate; }
    void SetRate(float rate);
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth);

protected:
    void ClampStoredValues() override;

private:
    float m_DryMix = 0.5f;
    float m_WetMix1 = 0.5f;
    float m_WetMix2 = 0.5f;
    float m_WetMix3 = 0.5f;
    float m_Delay = 40.0f;
    float m_Rate = 0.8f;
    float m_Depth = 0.03f;
};

class AudioDistortionFilter : public AudioFilter
{
    DECLARE_OBJECT_CLASS(AudioDistortionFilter, AudioFilter)

    AudioDistortionFilter(MemoryLabel label, ObjectCreateMode mode);

    // "m_DistortionLevel".
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void Update() override;

    float GetDistortionLevel() const { return m_DistortionLevel; }
    void SetDistortionLevel(float level);

protected:
    void ClampStoredValues() override;

private:
    float m_DistortionLevel = 0.5f;
};

class AudioReverbFilter : public AudioFilter
{
    DECLARE_OBJECT_CLASS(AudioReverbFilter, AudioFilter)

    static constexpr int kUserPreset = 27;

    AudioReverbFilter(MemoryLabel label, ObjectCreateMode mode);

    // "m_DryLevel", "m_Room", "m_RoomHF", "m_RoomRolloff", "m_DecayTime", "m_DecayHFRatio",
    // "m_ReflectionsLevel", "m_ReverbLevel", "m_ReverbDelay", "m_Diffusion", "m_Density",
    // "m_HFReference", "m_RoomLF", "m_LFReference", "m_ReflectionsDelay", "m_ReverbPreset".
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    // A preset from 0 to 26 first overwrites the fields it holds (dry level, room rolloff and reflections
    // delay keep their stored values); then parameters 0 to 13 (room rolloff is not sent).
    void Update() override;

    int GetReverbPreset() const { return m_ReverbPreset; }
    void SetReverbPreset(int preset) { m_ReverbPreset = preset; }
    float GetDryLevel() const { return m_DryLevel; }
    void SetDryLevel(float level);
    float GetRoom() const { return m_Room; }
    void SetRoom(float room);
    float GetRoomRolloff() const { return m_RoomRolloff; }
    float GetReflectionsDelay() const { return m_ReflectionsDelay; }
    void SetReflectionsDelay(float delay);
    float GetDecayTime() const { return m_DecayTime; }
    void SetDecayTime(float time);

protected:
    void ClampStoredValues() override;

private:
    void ApplyPreset();

    float m_DryLevel = 0.0f;
    float m_Room = 0.0f;
    float m_RoomHF = 0.0f;
    float m_RoomRolloff = 10.0f;
    float m_DecayTime = 1.0f;
    float m_DecayHFRatio = 0.5f;
    float m_ReflectionsLevel = -10000.0f;
    float m_ReverbLevel = 0.0f;
    float m_ReverbDelay = 0.04f;
    float m_Diffusion = 100.0f;
    float m_Density = 100.0f;
    float m_HFReference = 5000.0f;
    float m_RoomLF = 0.0f;
    float m_LFReference = 250.0f;
    float m_ReflectionsDelay = 0.0f;
    int m_ReverbPreset = kUserPreset;
};
