/*
 * Turns each filter component's stored settings into parameters of one kit unit. Loading, setters
 * and enabling all end in the class's virtual Update, which hands index and value pairs to
 * SendParameters; without a unit the values wait in the fields. GetOrCreateDSP makes the unit on
 * demand and pushes the fields at once, so creation may come before or after the settings are
 * changed. Enabling and disabling only switch the bypass, and the unit lives on until ReleaseDSP.
 * CollectAudioFilterDSPs gathers the units of one game object, script filters included.
 */
#include "Runtime/Audio/AudioFilter.h"

#include <algorithm>
#include <limits>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioValues.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Scripting/ScriptBehaviour.h"

namespace
{
constexpr float kMinCutoff = 10.0f;
// Besides bounding the cutoff, this is the divisor that turns a cutoff into the low-pass filter's
// default curve key, so changing it changes that key as well.
constexpr float kMaxCutoff = 22000.0f;
} // namespace

// AudioFilter ---------------------------------------------------------------------------------------------

AudioFilter::~AudioFilter()
{
    // ReleaseDSP is not virtual and touches only this class's own pointer, so it can run here,
    // after the derived parts are already gone.
    ReleaseDSP();
}

void AudioFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // Virtual call: each filter supplies its own ranges, and a class that overrides nothing keeps
    // its fields as they are.
    ClampStoredValues();
}

void AudioFilter::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // Comes after the base's work so that a unit which already exists takes over the newly loaded
    // fields. With no unit yet this sends nothing, and GetOrCreateDSP pushes later.
    Update();
}

// Answers the unit in hand, or makes one of m_DSPType. A failure leaves m_DSP null, so the next
// call tries again.
AudioKit::DSP* AudioFilter::GetOrCreateDSP()
{
    if (m_DSP != nullptr || m_DSPType == kNoDSPType)
        return m_DSP;
    AudioKit::System* system = GetLiveAudioKitSystem();
    if (system == nullptr)
        return nullptr;
    AudioKit::DSP* dsp = nullptr;
    const int result = system->createDSPByType(m_DSPType, &dsp);
    // Both the result code and the pointer are checked, since m_DSP must hold either null or a
    // usable unit.
    if (result != AudioKit::kOk || dsp == nullptr)
    {
        ErrorStringObject(KitErrorText(result), GetInstanceID());
        return nullptr;
    }
    // Stored before the Update below, because SendParameters and the reverb's Update look at m_DSP
    // and would do nothing while it is null.
    m_DSP = dsp;
    // A collector can ask for the unit of a disabled filter, so the bypass follows the enabled
    // state here instead of waiting for an enable or disable hook.
    m_DSP->setBypass(!GetEnabled());
    // A unit made again after the kit's reload (by a source or listener collecting its filters) must not
    // play with the kit's defaults.
    Update();
    return m_DSP;
}

void AudioFilter::ReleaseDSP()
{
    // The units of a closed kit went with it.
    if (m_DSP != nullptr && GetLiveAudioKitSystem() != nullptr)
        m_DSP->release();
    // Cleared even when the kit was not called: a pointer kept from a closed system would make
    // GetOrCreateDSP return it instead of making a new unit.
    m_DSP = nullptr;
}

// A failed creation leaves the filter enabled but without effect. For an existing unit the push
// carries over field changes that were not sent yet, and the bypass goes off last so the unit
// starts with current parameters.
void AudioFilter::AddToManager()
{
    if (GetOrCreateDSP() == nullptr)
        return;
    Update();
    m_DSP->setBypass(false);
}

// The unit is kept, with its parameters, so a later enable reuses it. Nothing is made here when
// there is none.
void AudioFilter::RemoveFromManager()
{
    if (m_DSP != nullptr)
        m_DSP->setBypass(true);
}

// The current field is passed as the fallback, so NaN leaves the setting unchanged. With the
// cutoff's range of 10 to 22000, a value of 30000 is stored as 22000 and 3 as 10. The push runs in
// every case and resends all of the class's parameters.
void AudioFilter::SetAndPush(float& field, float value, float low, float high)
{
    field = AudioClampOr(value, low, high, field);
    Update();
}

// Without a unit the call is dropped, which loses nothing: the fields still hold the values and
// GetOrCreateDSP sends them once a unit exists. The results of setParameter are not looked at.
void AudioFilter::SendParameters(std::initializer_list<std::pair<int, float>> parameters)
{
    if (m_DSP == nullptr)
        return;
    for (const auto& [index, value] : parameters)
        m_DSP->setParameter(index, value);
}

// Earlier contents of out are discarded, so one vector can be reused between calls. The pointers
// stay owned by their filters and must not be used after the owner releases its unit. With create
// unset no unit is made, and filters that have none yet are left out.
void CollectAudioFilterDSPs(GameObject& gameObject, std::vector<AudioKit::DSP*>& out, bool create)
{
    out.clear();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        // Reset for each component; one that is neither kind of filter stays at null and is
        // skipped below.
        AudioKit::DSP* dsp = nullptr;
        if (auto* filter = ObjectDynamicCast<AudioFilter>(component))
            dsp = create ? filter->GetOrCreateDSP() : filter->GetDSP();
        else if (auto* behaviour = ObjectDynamicCast<ScriptBehaviour>(component))
            dsp = static_cast<AudioKit::DSP*>(create ? behaviour->GetOrCreateAudioFilterDSP()
                                                     : behaviour->GetAudioFilterDSP());
        if (dsp != nullptr)
            out.push_back(dsp);
    }
}

// AudioResonantFilter ---------------------------------------------------------------------------------------

AudioResonantFilter::AudioResonantFilter(MemoryLabel label, ObjectCreateMode mode, int dspType)
    : AudioFilter(label, mode)
{
    // Assigned in the body because the field belongs to AudioFilter. No unit is made yet;
    // GetOrCreateDSP reads the type later.
    m_DSPType = dspType;
}

void AudioResonantFilter::ClampStoredValues()
{
    // The fallbacks repeat the field initialisers and ResetCutoff. A changed default has to be
    // changed in all three places.
    m_CutoffFrequency = AudioClampOr(m_CutoffFrequency, kMinCutoff, kMaxCutoff, 5000.0f);
    m_ResonanceQ = AudioClampOr(m_ResonanceQ, 1.0f, 10.0f, 1.0f);
}

void AudioResonantFilter::ResetCutoff()
{
    m_CutoffFrequency = 5000.0f;
    m_ResonanceQ = 1.0f;
}

// The same two indices serve both unit types, which is why low-pass and high-pass can share this
// push.
void AudioResonantFilter::Update()
{
    SendParameters({{0, m_CutoffFrequency}, {1, m_ResonanceQ}});
}

void AudioResonantFilter::SetCutoffFrequency(float cutoff)
{
    SetAndPush(m_CutoffFrequency, cutoff, kMinCutoff, kMaxCutoff);
}

void AudioResonantFilter::SetResonanceQ(float q)
{
    SetAndPush(m_ResonanceQ, q, 1.0f, 10.0f);
}

// AudioLowPassFilter ----------------------------------------------------------------------------------------

AudioLowPassFilter::AudioLowPassFilter(MemoryLabel label, ObjectCreateMode mode)
    : AudioResonantFilter(label, mode, AudioKit::kDSPTypeLowPass)
{
}

template <class TransferFunction> void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The cutoff has one stored name in both resonant filters, while the resonance name differs.
    // These strings identify the saved fields, so renaming one cuts it off from existing data.
    TransferCutoff(transfer, "m_LowpassResonanceQ");
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
    if constexpr (TransferFunction::IsReading())
        ClampStoredValues();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioLowPassFilter)

void AudioLowPassFilter::CheckConsistency()
{
    // Must come first: the clamp brings the cutoff into 10 to 22000, which keeps the key computed
    // below between 0 and about 0.9995.
    Super::CheckConsistency();
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
    {
        // The default cutoff of 5000 gives 1 - 5000 / 22000, about 0.773. A curve that already has
        // keys is left alone, even if the cutoff has changed since.
        const AnimationCurve::Key key(0.0f, 1.0f - GetCutoffFrequency() / kMaxCutoff);
        m_LowpassLevelCustomCurve.Assign(&key, 1);
    }
}

void AudioLowPassFilter::Reset()
{
    Super::Reset();
    // The cutoff is reset before the curve is emptied and rebuilt, since CheckConsistency derives
    // the new key from it. The curve therefore ends with one key of about 0.773, not empty.
    ResetCutoff();
    m_LowpassLevelCustomCurve.Assign(nullptr, 0);
    CheckConsistency();
}

// AudioHighPassFilter ---------------------------------------------------------------------------------------

AudioHighPassFilter::AudioHighPassFilter(MemoryLabel label, ObjectCreateMode mode)
    : AudioResonantFilter(label, mode, AudioKit::kDSPTypeHighPass)
{
}

template <class TransferFunction> void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferCutoff(transfer, "m_HighpassResonanceQ");
    if constexpr (TransferFunction::IsReading())
        ClampStoredValues();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioHighPassFilter)

void AudioHighPassFilter::Reset()
{
    Super::Reset();
    ResetCutoff();
}

// AudioEchoFilter -------------------------------------------------------------------------------------------

AudioEchoFilter::AudioEchoFilter(MemoryLabel label, ObjectCreateMode mode) : AudioFilter(label, mode)
{
    m_DSPType = AudioKit::kDSPTypeEcho;
}

template <class TransferFunction> void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
    if constexpr (TransferFunction::IsReading())
        ClampStoredValues();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioEchoFilter)

void AudioEchoFilter::ClampStoredValues()
{
    // An unsigned value cannot be NaN, so a plain clamp is enough and no fallback is needed: 0
    // becomes 10 and 9000 becomes 5000.
    m_Delay = std::min(std::max(m_Delay, 10u), 5000u);
    m_DecayRatio = AudioClampOr(m_DecayRatio, 0.0f, 1.0f, 0.5f);
    m_WetMix = AudioClampOr(m_WetMix, 0.0f, 1.0f, 1.0f);
    m_DryMix = AudioClampOr(m_DryMix, 0.0f, 1.0f, 1.0f);
}

void AudioEchoFilter::Reset()
{
    Super::Reset();
    // Same values as the member initialisers. This body only sets fields; the unit receives them
    // with the next Update.
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_WetMix = 1.0f;
    m_DryMix = 1.0f;
}

void AudioEchoFilter::Update()
{
    // Index 2 is left out on purpose of the numbering, not by position: the unit keeps the kit's
    // value there. Dry goes to 3 and wet to 4, the reverse of the order in which they are stored.
    SendParameters({{0, float(m_Delay)}, {1, m_DecayRatio}, {3, m_DryMix}, {4, m_WetMix}});
}

void AudioEchoFilter::SetDelay(unsigned delay)
{
    // Clamped by hand because SetAndPush works on float fields. The limits must match those in
    // ClampStoredValues.
    m_Delay = std::min(std::max(delay, 10u), 5000u);
    Update();
}

void AudioEchoFilter::SetDecayRatio(float ratio)
{
    SetAndPush(m_DecayRatio, ratio, 0.0f, 1.0f);
}

void AudioEchoFilter::SetWetMix(float mix)
{
    SetAndPush(m_WetMix, mix, 0.0f, 1.0f);
}

void AudioEchoFilter::SetDryMix(float mix)
{
    SetAndPush(m_DryMix, mix, 0.0f, 1.0f);
}

// AudioChorusFilter -----------------------------------------------------------------------------------------

AudioChorusFilter::AudioChorusFilter(MemoryLabel label, ObjectCreateMode mode) : AudioFilter(label, mode)
{
    m_DSPType = AudioKit::kDSPTypeChorus;
}

template <class TransferFunction> void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
    if constexpr (TransferFunction::IsReading())
        ClampStoredValues();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioChorusFilter)

void AudioChorusFilter::ClampStoredValues()
{
    m_DryMix = AudioClampOr(m_DryMix, 0.0f, 1.0f, 0.5f);
    m_WetMix1 = AudioClampOr(m_WetMix1, 0.0f, 1.0f, 0.5f);
    m_WetMix2 = AudioClampOr(m_WetMix2, 0.0f, 1.0f, 0.5f);
    m_WetMix3 = AudioClampOr(m_WetMix3, 0.0f, 1.0f, 0.5f);
    // The lower limit is 0.1, not 0, so a stored delay of 0 is raised to 0.1. SetDelay uses the
    // same range.
    m_Delay = AudioClampOr(m_Delay, 0.1f, 100.0f, 40.0f);
    m_Rate = AudioClampOr(m_Rate, 0.0f, 20.0f, 0.8f);
    m_Depth = AudioClampOr(m_Depth, 0.0f, 1.0f, 0.03f);
}

void AudioChorusFilter::Reset()
{
    Super::Reset();
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::Update()
{
    // The index is what ties a value to its parameter, so a new field needs its own index here as
    // well as entries in Transfer, ClampStoredValues and Reset.
    SendParameters({{0, m_DryMix},
                    {1, m_WetMix1},
                    {2, m_WetMix2},
                    {3, m_WetMix3},
                    {4, m_Delay},
                    {5, m_Rate},
                    {6, m_Depth}});
}

void AudioChorusFilter::SetDryMix(float mix)
{
    SetAndPush(m_DryMix, mix, 0.0f, 1.0f);
}

void AudioChorusFilter::SetDelay(float delay)
{
    SetAndPush(m_Delay, delay, 0.1f, 100.0f);
}

void AudioChorusFilter::SetRate(float rate)
{
    SetAndPush(m_Rate, rate, 0.0f, 20.0f);
}

void AudioChorusFilter::SetDepth(float depth)
{
    SetAndPush(m_Depth, depth, 0.0f, 1.0f);
}

// AudioDistortionFilter -------------------------------------------------------------------------------------

AudioDistortionFilter::AudioDistortionFilter(MemoryLabel label, ObjectCreateMode mode)
    : AudioFilter(label, mode)
{
    m_DSPType = AudioKit::kDSPTypeDistortion;
}

template <class TransferFunction> void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
    if constexpr (TransferFunction::IsReading())
        ClampStoredValues();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioDistortionFilter)

void AudioDistortionFilter::ClampStoredValues()
{
    // The range matches SetDistortionLevel, so loading and setting accept the same values.
    m_DistortionLevel = AudioClampOr(m_DistortionLevel, 0.0f, 1.0f, 0.5f);
}

void AudioDistortionFilter::Reset()
{
    Super::Reset();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::Update()
{
    SendParameters({{0, m_DistortionLevel}});
}

void AudioDistortionFilter::SetDistortionLevel(float level)
{
    SetAndPush(m_DistortionLevel, level, 0.0f, 1.0f);
}

// AudioReverbFilter -----------------------------------------------------------------------------------------

AudioReverbFilter::AudioReverbFilter(MemoryLabel label, ObjectCreateMode mode) : AudioFilter(label, mode)
{
    m_DSPType = AudioKit::kDSPTypeSFXReverb;
}

template <class TransferFunction> void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    if constexpr (TransferFunction::IsReading())
        ClampStoredValues();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioReverbFilter)

void AudioReverbFilter::ClampStoredValues()
{
    m_DryLevel = AudioClampOr(m_DryLevel, -10000.0f, 0.0f, 0.0f);
    m_Room = AudioClampOr(m_Room, -10000.0f, 0.0f, 0.0f);
    m_RoomHF = AudioClampOr(m_RoomHF, -10000.0f, 0.0f, 0.0f);
    // The default 10 lies outside the range; a NaN reads as the range's top.
    m_RoomRolloff = AudioClampOr(m_RoomRolloff, -10000.0f, 0.0f, 0.0f);
    m_DecayTime = AudioClampOr(m_DecayTime, 0.1f, 20.0f, 1.0f);
    m_DecayHFRatio = AudioClampOr(m_DecayHFRatio, 0.1f, 2.0f, 0.5f);
    // NaN falls back to the bottom of the range here, unlike the other levels, because the field's
    // default is -10000.
    m_ReflectionsLevel = AudioClampOr(m_ReflectionsLevel, -10000.0f, 1000.0f, -10000.0f);
    m_ReverbLevel = AudioClampOr(m_ReverbLevel, -10000.0f, 2000.0f, 0.0f);
    m_ReverbDelay = AudioClampOr(m_ReverbDelay, 0.0f, 0.1f, 0.04f);
    m_Diffusion = AudioClampOr(m_Diffusion, 0.0f, 100.0f, 100.0f);
    m_Density = AudioClampOr(m_Density, 0.0f, 100.0f, 100.0f);
    m_HFReference = AudioClampOr(m_HFReference, 20.0f, 20000.0f, 5000.0f);
    m_RoomLF = AudioClampOr(m_RoomLF, -10000.0f, 0.0f, 0.0f);
    m_LFReference = AudioClampOr(m_LFReference, 20.0f, 10000.0f, 250.0f);
    // Not clamped, but a NaN must not reach the kit.
    m_ReflectionsDelay = AudioClampOr(m_ReflectionsDelay, -std::numeric_limits<float>::max(),
                                      std::numeric_limits<float>::max(), 0.0f);
}

void AudioReverbFilter::Reset()
{
    Super::Reset();
    m_DryLevel = 0.0f;
    m_Room = 0.0f;
    m_RoomHF = 0.0f;
    m_RoomRolloff = 10.0f;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000.0f;
    m_ReverbLevel = 0.0f;
    m_ReverbDelay = 0.04f;
    m_Diffusion = 100.0f;
    m_Density = 100.0f;
    m_HFReference = 5000.0f;
    m_RoomLF = 0.0f;
    m_LFReference = 250.0f;
    m_ReflectionsDelay = 0.0f;
    m_ReverbPreset = kUserPreset;
}

// Overwrites the stored fields themselves, so the earlier custom values are gone: going back to
// kUserPreset afterwards keeps the last preset's numbers. When no row is found the fields stay
// untouched.
void AudioReverbFilter::ApplyPreset()
{
    const AudioKit::ReverbProperties* row = GetReverbPresetRow(m_ReverbPreset);
    if (row == nullptr)
        return;
    m_Room = float(row->room);
    m_RoomHF = float(row->roomHF);
    m_DecayTime = row->decayTime;
    m_DecayHFRatio = row->decayHFRatio;
    m_ReflectionsLevel = float(row->reflections);
    m_ReverbLevel = float(row->reverb);
    m_ReverbDelay = row->reverbDelay;
    m_Diffusion = row->diffusion;
    m_Density = row->density;
    m_HFReference = row->hfReference;
    m_RoomLF = float(row->roomLF);
    m_LFReference = row->lfReference;
}

void AudioReverbFilter::Update()
{
    // SendParameters has its own check for a missing unit, but this one also keeps ApplyPreset
    // from changing the stored fields while there is nothing to push to.
    if (GetDSP() == nullptr)
        return;
    // Has to run before the list below is built, because the list copies the field values.
    ApplyPreset();
    SendParameters({{0, m_DryLevel},
                    {1, m_Room},
                    {2, m_RoomHF},
                    {3, m_DecayTime},
                    {4, m_DecayHFRatio},
                    {5, m_ReflectionsLevel},
                    {6, m_ReflectionsDelay},
                    {7, m_ReverbLevel},
                    {8, m_ReverbDelay},
                    {9, m_Diffusion},
                    {10, m_Density},
                    {11, m_HFReference},
                    {12, m_RoomLF},
                    {13, m_LFReference}});
}

void AudioReverbFilter::SetDryLevel(float level)
{
    SetAndPush(m_DryLevel, level, -10000.0f, 0.0f);
}

// The value lasts only while no preset row applies. Otherwise, with a unit present, the push
// reloads m_Room from the row before sending. SetDecayTime behaves the same way, whereas the dry
// level and the reflections delay are not part of a row.
void AudioReverbFilter::SetRoom(float room)
{
    SetAndPush(m_Room, room, -10000.0f, 0.0f);
}

void AudioReverbFilter::SetReflectionsDelay(float delay)
{
    // No range applies here, so SetAndPush is not used. NaN keeps the old delay, and the push
    // still runs.
    if (!std::isnan(delay))
        m_ReflectionsDelay = delay;
    Update();
}

void AudioReverbFilter::SetDecayTime(float time)
{
    SetAndPush(m_DecayTime, time, 0.1f, 20.0f);
}
