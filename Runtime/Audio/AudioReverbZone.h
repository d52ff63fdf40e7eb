#pragma once

// AudioReverbZone: one kit 3D reverb placed at the zone's position, heard between its minimum and maximum
// distance, with one of the kit's 27 reverb presets or the zone's own values. The reverb is made when the
// zone is enabled, inactive while it is disabled, released at destruction or the manager's close and
// made again at its reload. Stored NaN loads as the field's default. Main thread only.

#include "Platform/AudioKit/AudioKit.h"

#include "Runtime/Audio/AudioLists.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"

// The kit's published reverb presets, 0 ("off") to 26; null for any other index. Shared by the zone and
// the reverb filter.
const AudioKit::ReverbProperties* GetReverbPresetRow(int preset);

class AudioReverbZone : public Behaviour
{
    DECLARE_OBJECT_CLASS(AudioReverbZone, Behaviour)

    static constexpr int kPresetCount = 27;
    static constexpr unsigned kUserFlags = 831;

    // Defaults 10, 15 and preset 1, then the preset's values.
    AudioReverbZone(MemoryLabel label, ObjectCreateMode mode);
    // Releases the reverb and leaves the manager's list.
    ~AudioReverbZone() override;

    // "m_MinDistance", "m_MaxDistance", "m_ReverbPreset", "m_Room", "m_RoomHF", "m_DecayTime",
    // "m_DecayHFRatio", "m_Reflections", "m_ReflectionsDelay", "m_Reverb", "m_ReverbDelay",
    // "m_HFReference", "m_RoomRolloffFactor", "m_Diffusion", "m_Density", "m_LFReference", "m_RoomLF".
    DECLARE_OBJECT_SERIALIZE()
    // The clamps; the maximum distance at least the minimum.
    void CheckConsistency() override;
    void Reset() override;
    // Behaviour's, then LoadPreset and ApplyProperties.
    void OnAfterLoad(int awakeMode) override;
    // The manager's per-frame call: the reverb's position and distances.
    void Update() override;

    // A preset row for 0 to 26; otherwise the zone's own values (environment -1, flags 831).
    AudioKit::ReverbProperties GetReverbProperties(int preset) const;
    // Copies the record of the zone's preset into its fields; the room rolloff factor becomes 0.
    void LoadPreset();
    // Reverb made when missing, active, its properties applied, then the kit's update.
    void Init();
    // Position, distances and properties to the reverb, when there is one.
    void ApplyProperties();
    void ReleaseReverb();

    AudioKit::Reverb* GetReverb() const { return m_KitReverb; }
    int GetReverbPreset() const { return m_ReverbPreset; }
    void SetReverbPreset(int preset) { m_ReverbPreset = preset; }
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance) { m_MinDistance = distance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance) { m_MaxDistance = distance; }
    int GetRoom() const { return m_Room; }
    void SetRoom(int room) { m_Room = room; }
    float GetRoomRolloffFactor() const { return m_RoomRolloffFactor; }
    void SetRoomRolloffFactor(float factor) { m_RoomRolloffFactor = factor; }
    float GetDecayTime() const { return m_DecayTime; }

    AudioListNode<Behaviour>& GetZoneNode() { return m_ZoneNode; }

protected:
    // Enable hook: Init, then the manager's list. Disable hook: reverb inactive, out of the list.
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void ClampStoredValues();
    void SetDefaults();
    void Send3DAttributes();

    float m_MinDistance = 10.0f;
    float m_MaxDistance = 15.0f;
    int m_ReverbPreset = 1;
    int m_Room = -1000;
    int m_RoomHF = -100;
    float m_DecayTime = 1.49f;
    float m_DecayHFRatio = 0.83f;
    int m_Reflections = -2602;
    float m_ReflectionsDelay = 0.007f;
    int m_Reverb = 200;
    float m_ReverbDelay = 0.011f;
    float m_HFReference = 5000.0f;
    float m_RoomRolloffFactor = 0.0f;
    float m_Diffusion = 100.0f;
    float m_Density = 100.0f;
    float m_LFReference = 250.0f;
    int m_RoomLF = 0;

    AudioKit::Reverb* m_KitReverb = nullptr;
    AudioListNode<Behaviour> m_ZoneNode{this};
};
