/*
 * Keeps the settings of a reverb zone and mirrors them into one kit reverb placed at the zone's
 * transform. The preset number picks a row of a constant table or, when it lies outside the table,
 * the zone's own values. AddToManager makes or reactivates the kit reverb and joins the manager's
 * zone list, whose per-frame update then resends position and distances. RemoveFromManager only
 * deactivates the reverb, so a later add can use it again. A null kit pointer means there is no
 * reverb yet, and settings then wait in the fields until Init sends them.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include <algorithm>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioValues.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
// One preset: instance 0, room LF 0, decay LF ratio 1, HF reference 5000 and LF reference 250 in every row.
constexpr AudioKit::ReverbProperties Preset(int environment, float environmentDiffusion, int room, int roomHF,
                                            float decayTime, float decayHFRatio, int reflections,
                                            float reflectionsDelay, int reverb, float reverbDelay,
                                            float diffusion, float density, unsigned flags,
                                            float modulationTime = 0.25f, float modulationDepth = 0.0f)
{
    AudioKit::ReverbProperties p;
    p.instance = 0;
    p.environment = environment;
    p.environmentDiffusion = environmentDiffusion;
    p.room = room;
    p.roomHF = roomHF;
    p.roomLF = 0;
    p.decayTime = decayTime;
    p.decayHFRatio = decayHFRatio;
    p.decayLFRatio = 1.0f;
    p.reflections = reflections;
    p.reflectionsDelay = reflectionsDelay;
    p.reverb = reverb;
    p.reverbDelay = reverbDelay;
    p.modulationTime = modulationTime;
    p.modulationDepth = modulationDepth;
    p.hfReference = 5000.0f;
    p.lfReference = 250.0f;
    p.diffusion = diffusion;
    p.density = density;
    p.flags = flags;
    return p;
}

constexpr AudioKit::ReverbProperties kPresets[AudioReverbZone::kPresetCount] = {
    Preset(-1, 1.0f, -10000, -10000, 1.0f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.0f, 0.0f, 831),
    Preset(0, 1.0f, -1000, -100, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100.0f, 100.0f, 63),
    Preset(1, 1.0f, -1000, -6000, 0.17f, 0.1f, -1204, 0.001f, 207, 0.002f, 100.0f, 100.0f, 63),
    Preset(2, 1.0f, -1000, -454, 0.4f, 0.83f, -1646, 0.002f, 53, 0.003f, 100.0f, 100.0f, 63),
    Preset(3, 1.0f, -1000, -1200, 1.49f, 0.54f, -370, 0.007f, 1030, 0.011f, 100.0f, 60.0f, 63),
    Preset(4, 1.0f, -1000, -6000, 0.5f, 0.1f, -1376, 0.003f, -1104, 0.004f, 100.0f, 100.0f, 63),
    Preset(5, 1.0f, -1000, -300, 2.31f, 0.64f, -711, 0.012f, 83, 0.017f, 100.0f, 100.0f, 63),
    Preset(6, 1.0f, -1000, -476, 4.32f, 0.59f, -789, 0.02f, -289, 0.03f, 100.0f, 100.0f, 63),
    Preset(7, 1.0f, -1000, -500, 3.92f, 0.7f, -1230, 0.02f, -2, 0.029f, 100.0f, 100.0f, 63),
    Preset(8, 1.0f, -1000, 0, 2.91f, 1.3f, -602, 0.015f, -302, 0.022f, 100.0f, 100.0f, 31),
    Preset(9, 1.0f, -1000, -698, 7.24f, 0.33f, -1166, 0.02f, 16, 0.03f, 100.0f, 100.0f, 63),
    Preset(10, 1.0f, -1000, -1000, 10.05f, 0.23f, -602, 0.02f, 198, 0.03f, 100.0f, 100.0f, 63),
    Preset(11, 1.0f, -1000, -4000, 0.3f, 0.1f, -1831, 0.002f, -1630, 0.03f, 100.0f, 100.0f, 63),
    Preset(12, 1.0f, -1000, -300, 1.49f, 0.59f, -1219, 0.007f, 441, 0.011f, 100.0f, 100.0f, 63),
    Preset(13, 1.0f, -1000, -237, 2.7f, 0.79f, -1214, 0.013f, 395, 0.02f, 100.0f, 100.0f, 63),
    Preset(14, 0.3f, -1000, -270, 1.49f, 0.86f, -1204, 0.007f, -4, 0.011f, 100.0f, 100.0f, 63),
    Preset(15, 0.3f, -1000, -3300, 1.49f, 0.54f, -2560, 0.162f, -229, 0.088f, 79.0f, 100.0f, 63),
    Preset(16, 0.5f, -1000, -800, 1.49f, 0.67f, -2273, 0.007f, -1691, 0.011f, 50.0f, 100.0f, 63),
    Preset(17, 0.27f, -1000, -2500, 1.49f, 0.21f, -2780, 0.3f, -1434, 0.1f, 27.0f, 100.0f, 31),
    Preset(18, 1.0f, -1000, -1000, 1.49f, 0.83f, -10000, 0.061f, 500, 0.025f, 100.0f, 100.0f, 63),
    Preset(19, 0.21f, -1000, -2000, 1.49f, 0.5f, -2466, 0.179f, -1926, 0.1f, 21.0f, 100.0f, 63),
    Preset(20, 1.0f, -1000, 0, 1.65f, 1.5f, -1363, 0.008f, -1153, 0.012f, 100.0f, 100.0f, 31),
    Preset(21, 0.8f, -1000, -1000, 2.81f, 0.14f, 429, 0.014f, 1023, 0.021f, 80.0f, 60.0f, 63),
    Preset(22, 1.0f, -1000, -4000, 1.49f, 0.1f, -449, 0.007f, 1700, 0.011f, 100.0f, 100.0f, 63, 1.18f,
           0.348f),
    Preset(23, 0.5f, -1000, 0, 8.39f, 1.39f, -115, 0.002f, 985, 0.03f, 100.0f, 100.0f, 31),
    Preset(24, 0.6f, -1000, -400, 17.23f, 0.56f, -1713, 0.02f, -613, 0.03f, 100.0f, 100.0f, 31, 0.25f, 0.31f),
    Preset(25, 0.5f, -1000, -151, 7.56f, 0.91f, -626, 0.02f, 774, 0.03f, 100.0f, 100.0f, 31),
};

// GetReverbProperties starts from row 0 for zones with their own values, so an edit to that row
// would also change those zones. The check stops the build when one of these four fields moves.
static_assert(kPresets[0].environment == -1 && kPresets[0].flags == AudioReverbZone::kUserFlags &&
                  kPresets[0].modulationTime == 0.25f && kPresets[0].decayLFRatio == 1.0f,
              "the user's record takes its fixed fields from preset 0");

// Needs low <= high. A stored room of -12000 becomes -10000, and one of 50 becomes 0.
int ClampInt(int value, int low, int high)
{
    return std::min(std::max(value, low), high);
}

// Reports against the zone's instance ID and returns, so the caller decides whether to go on;
// success logs nothing.
void LogKitFailure(int result, int instanceID)
{
    if (result != AudioKit::kOk)
        ErrorStringObject(KitErrorText(result), instanceID);
}
} // namespace

// The null for a number outside the table is what makes GetReverbProperties turn to the zone's own
// values. A row pointer stays valid for the whole run, as the table is static.
const AudioKit::ReverbProperties* GetReverbPresetRow(int preset)
{
    return preset >= 0 && preset < AudioReverbZone::kPresetCount ? &kPresets[preset] : nullptr;
}

AudioReverbZone::AudioReverbZone(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode)
{
    SetDefaults();
}

AudioReverbZone::~AudioReverbZone()
{
    ReleaseReverb();
    // Unlinks directly, without asking for the manager, which may be gone by now. A node left in
    // the list would point into a destroyed zone.
    m_ZoneNode.Unlink();
}

void AudioReverbZone::SetDefaults()
{
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    m_ReverbPreset = 1;
    // Needs the preset number set just above: row 1 fills the remaining fields, for example room
    // -1000, room HF -100 and reverb 200.
    LoadPreset();
}

template <class TransferFunction> void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The names are the keys of the stored data and the order is its layout, so renaming or moving
    // a field affects existing data.
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    // Runs after the last field is read, because the bound of one field can depend on another.
    // Writing leaves the fields as they are.
    if constexpr (TransferFunction::IsReading())
        ClampStoredValues();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)

void AudioReverbZone::ClampStoredValues()
{
    // The minimum is settled first because it bounds the maximum. With a minimum of 20, both the
    // bound and the last argument for the maximum are 20 instead of the plain 15, which keeps the
    // two in order.
    m_MinDistance = AudioAtLeastOr(m_MinDistance, 0.0f, 10.0f);
    m_MaxDistance = AudioAtLeastOr(m_MaxDistance, m_MinDistance, std::max(15.0f, m_MinDistance));
    m_Room = ClampInt(m_Room, -10000, 0);
    m_RoomHF = ClampInt(m_RoomHF, -10000, 0);
    // The last arguments from here on repeat preset 1, the one SetDefaults picks, so keep them in
    // step with its row. The table's own values fit all these ranges (the highest reverb is 1700
    // against 2000, the longest reflections delay exactly 0.3), so clamping does not alter a
    // loaded preset.
    m_DecayTime = AudioClampOr(m_DecayTime, 0.1f, 20.0f, 1.49f);
    m_DecayHFRatio = AudioClampOr(m_DecayHFRatio, 0.1f, 2.0f, 0.83f);
    m_Reflections = ClampInt(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = AudioClampOr(m_ReflectionsDelay, 0.0f, 0.3f, 0.007f);
    m_Reverb = ClampInt(m_Reverb, -10000, 2000);
    m_ReverbDelay = AudioClampOr(m_ReverbDelay, 0.0f, 0.1f, 0.011f);
    m_HFReference = AudioClampOr(m_HFReference, 1000.0f, 20000.0f, 5000.0f);
    m_RoomRolloffFactor = AudioClampOr(m_RoomRolloffFactor, 0.0f, 10.0f, 0.0f);
    m_Diffusion = AudioClampOr(m_Diffusion, 0.0f, 100.0f, 100.0f);
    m_Density = AudioClampOr(m_Density, 0.0f, 100.0f, 100.0f);
    m_LFReference = AudioClampOr(m_LFReference, 20.0f, 1000.0f, 250.0f);
    m_RoomLF = ClampInt(m_RoomLF, -10000, 0);
}

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    ClampStoredValues();
}

void AudioReverbZone::Reset()
{
    Super::Reset();
    SetDefaults();
}

void AudioReverbZone::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // For a table preset the row overwrites the values just read, so stored reverb values count
    // only when the preset number lies outside the table.
    LoadPreset();
    // Does nothing until Init has made the kit reverb; a load before that only fills the fields.
    ApplyProperties();
}

AudioKit::ReverbProperties AudioReverbZone::GetReverbProperties(int preset) const
{
    if (const AudioKit::ReverbProperties* row = GetReverbPresetRow(preset))
        return *row;
    // The user's record has the fixed fields of preset 0 ("off": environment -1, environment diffusion
    // 1, decay LF ratio 1, modulation 0.25 and 0, flags 831) and the zone's own values.
    AudioKit::ReverbProperties p = kPresets[0];
    p.room = m_Room;
    p.roomHF = m_RoomHF;
    p.roomLF = m_RoomLF;
    p.decayTime = m_DecayTime;
    p.decayHFRatio = m_DecayHFRatio;
    p.reflections = m_Reflections;
    p.reflectionsDelay = m_ReflectionsDelay;
    p.reverb = m_Reverb;
    p.reverbDelay = m_ReverbDelay;
    p.hfReference = m_HFReference;
    p.lfReference = m_LFReference;
    p.diffusion = m_Diffusion;
    p.density = m_Density;
    return p;
}

void AudioReverbZone::LoadPreset()
{
    // With preset 10 the decay time becomes 7.24, whatever it was. With a number outside the table
    // the record is built from these same fields, so copying it back changes none of them.
    const AudioKit::ReverbProperties p = GetReverbProperties(m_ReverbPreset);
    m_Room = p.room;
    m_RoomHF = p.roomHF;
    m_RoomLF = p.roomLF;
    m_DecayTime = p.decayTime;
    m_DecayHFRatio = p.decayHFRatio;
    m_Reflections = p.reflections;
    m_ReflectionsDelay = p.reflectionsDelay;
    m_Reverb = p.reverb;
    m_ReverbDelay = p.reverbDelay;
    m_HFReference = p.hfReference;
    m_LFReference = p.lfReference;
    m_Diffusion = p.diffusion;
    m_Density = p.density;
    m_RoomRolloffFactor = 0.0f;
}

// May be called repeatedly: an existing reverb is not made again, only reactivated and sent its
// settings. Without a live kit it returns and leaves the zone without a reverb.
void AudioReverbZone::Init()
{
    AudioKit::System* system = GetLiveAudioKitSystem();
    if (system == nullptr)
        return;
    if (m_KitReverb == nullptr)
    {
        const int result = system->createReverb(&m_KitReverb);
        if (result != AudioKit::kOk)
        {
            LogKitFailure(result, GetInstanceID());
            // The other methods take a non-null pointer for a usable reverb, so a failed creation
            // must leave null whatever the kit wrote there.
            m_KitReverb = nullptr;
            return;
        }
    }
    m_KitReverb->setActive(true);
    ApplyProperties();
    // Runs a kit update at once instead of waiting for the manager's next frame.
    system->update();
}

// Needs a kit reverb; both callers check for one first. Without a game object or transform the
// position keeps its default-constructed value, and the axes go to the kit unchanged.
void AudioReverbZone::Send3DAttributes()
{
    Vector3f position;
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->QueryComponent<Transform>())
            position = transform->GetPosition();
    const AudioKit::Vector kitPosition{position.x, position.y, position.z};
    m_KitReverb->set3DAttributes(&kitPosition, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::ApplyProperties()
{
    if (m_KitReverb == nullptr)
        return;
    Send3DAttributes();
    // Built from the preset number again, so for a table preset the row is sent even if a field
    // has been changed since.
    const AudioKit::ReverbProperties properties = GetReverbProperties(m_ReverbPreset);
    LogKitFailure(m_KitReverb->setProperties(&properties), GetInstanceID());
}

// Sends only position and distances, so a moving zone is followed; other changed values reach the
// kit through ApplyProperties.
void AudioReverbZone::Update()
{
    if (m_KitReverb != nullptr)
        Send3DAttributes();
}

void AudioReverbZone::ReleaseReverb()
{
    // The reverbs of a closed kit went with it.
    if (m_KitReverb != nullptr && GetLiveAudioKitSystem() != nullptr)
        m_KitReverb->release();
    // Cleared whether or not the kit was live, so a second release does nothing and the next Init
    // makes a new reverb.
    m_KitReverb = nullptr;
}

void AudioReverbZone::AddToManager()
{
    // The zone joins the list even when Init made no reverb; Update then finds the null pointer
    // and skips it.
    Init();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddReverbZone(m_ZoneNode);
}

void AudioReverbZone::RemoveFromManager()
{
    // The reverb stays with the zone here; ReleaseReverb is what gives it back to the kit.
    if (m_KitReverb != nullptr)
        m_KitReverb->setActive(false);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveReverbZone(m_ZoneNode);
}
