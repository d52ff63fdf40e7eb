#pragma once

// The race tracks: one record per track with the texts that name and load it, its backdrop and sun
// lighting, the start override, the HUD map placement, the timed-mode limit and factor, the prize and the
// unlock prices. Nine factories make new records; the list builders make new lists of new records, and
// tracks compare by id only. EnvironmentId names the environment whose textures a track's scene takes.

#include <cstdint>

#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// Each value's name (EnvironmentIdText) is the resource name of its environment texture.
enum class EnvironmentId : int32_t
{
    Neutral = 0,
    Overcast = 1,
    Garage = 2,
    Dusk = 3,
    Sunny = 4,
    Coastal = 5,
    Forest = 6,
    Night = 7,
    Desert = 8,
    Snow = 9,
    Showroom = 10,
};

// The value's name; the decimal digits for a number outside the enumeration.
vantor::ManagedString* EnvironmentIdText(EnvironmentId id);

struct TrackDefinition : vantor::Object
{
    VANTOR_DECLARE_CLASS(TrackDefinition);
    using List = vantor::List<vantor::Ref<TrackDefinition>>;

    int32_t backdropVariant; // backdrop style 1-6; 0: no backdrop
    vantor::Ref<vantor::ManagedString> displayName;
    vantor::Ref<vantor::ManagedString> id;         // the key of profile records, target times and ghosts
    vantor::Ref<vantor::ManagedString> prefabName; // scene prefab path; also the lightmap configuration text
    vantor::Ref<vantor::ManagedString> thumbnailPath;
    float timedScoreFactor;
    float timeLimit; // [s]
    int32_t extraValue;
    int32_t softUnlockPrice; // 0: no unlock needed
    int32_t hardUnlockPrice;
    EnvironmentId environmentId;
    kavraengine::Vector3 backdropRotation; // Euler angles [degrees]
    kavraengine::Vector3 backdropScale;
    kavraengine::Vector3 sunRotation; // local Euler angles [degrees]
    float sunIntensity;
    float sunShadowStrength;
    kavraengine::Vector3 startPosition; // (0, 0, 0): the scene's own start point
    kavraengine::Vector2 mapOffset;
    kavraengine::Vector2 mapScale; // (0, 0): no map
    float mapRotation;             // [degrees]
    int32_t basePrize;
    float prizeMultiplier;

    // Every number zero, every text null.
    static TrackDefinition* New();

    static TrackDefinition* CreateTrack1();
    static TrackDefinition* CreateTrack2();
    static TrackDefinition* CreateTrack3();
    static TrackDefinition* CreateTrack4();
    static TrackDefinition* CreateTrack5();
    static TrackDefinition* CreateTrack6();
    static TrackDefinition* CreateTrack7();
    static TrackDefinition* CreateTrack8();
    static TrackDefinition* CreateTrack9();

    // Tracks 1, 2, 3, 4, 6, 9 / 1, 2, 3, 4 / 1, 2, 3: each call a new list of new records.
    static List* BuildFullTrackList();
    static List* BuildStandardTrackList();
    static List* BuildTimedTrackList();
    static List* GetCompletionTracks() { return BuildStandardTrackList(); }
    static List* GetTracksForModes1And2() { return BuildStandardTrackList(); }
    static List* GetTracksForMode3() { return BuildTimedTrackList(); }
    static List* GetTracksForMode4() { return BuildFullTrackList(); }

    vantor::ManagedString* GetDisplayName() const { return displayName.Get(); }
    void SetDisplayName(vantor::ManagedString* v) { displayName = v; }
    vantor::ManagedString* GetId() const { return id.Get(); }
    void SetId(vantor::ManagedString* v) { id = v; }
    vantor::ManagedString* GetPrefabName() const { return prefabName.Get(); }
    void SetPrefabName(vantor::ManagedString* v) { prefabName = v; }
    vantor::ManagedString* GetThumbnailPath() const { return thumbnailPath.Get(); }
    void SetThumbnailPath(vantor::ManagedString* v) { thumbnailPath = v; }
    float GetTimedScoreFactor() const { return timedScoreFactor; }
    void SetTimedScoreFactor(float v) { timedScoreFactor = v; }
    float GetTimeLimit() const { return timeLimit; }
    void SetTimeLimit(float v) { timeLimit = v; }
    int32_t GetExtraValue() const { return extraValue; }
    void SetExtraValue(int32_t v) { extraValue = v; }
    int32_t GetSoftUnlockPrice() const { return softUnlockPrice; }
    void SetSoftUnlockPrice(int32_t v) { softUnlockPrice = v; }
    int32_t GetHardUnlockPrice() const { return hardUnlockPrice; }
    void SetHardUnlockPrice(int32_t v) { hardUnlockPrice = v; }
    EnvironmentId GetEnvironmentId() const { return environmentId; }
    void SetEnvironmentId(EnvironmentId v) { environmentId = v; }
    kavraengine::Vector3 GetBackdropRotation() const { return backdropRotation; }
    void SetBackdropRotation(kavraengine::Vector3 v) { backdropRotation = v; }
    kavraengine::Vector3 GetBackdropScale() const { return backdropScale; }
    void SetBackdropScale(kavraengine::Vector3 v) { backdropScale = v; }
    kavraengine::Vector3 GetSunRotation() const { return sunRotation; }
    void SetSunRotation(kavraengine::Vector3 v) { sunRotation = v; }
    float GetSunIntensity() const { return sunIntensity; }
    void SetSunIntensity(float v) { sunIntensity = v; }
    float GetSunShadowStrength() const { return sunShadowStrength; }
    void SetSunShadowStrength(float v) { sunShadowStrength = v; }
    // The race scene's lighting reads the fields above under these names: the backdrop object carries the
    // sun light, so the sun object takes the backdrop's rotation (GetBackdropRotation) and GetSunScale, and
    // the light inside it the sun's local angles, intensity and shadow strength.
    kavraengine::Vector3 GetSunScale() const { return backdropScale; }
    kavraengine::Vector3 GetLightAngles() const { return sunRotation; }
    float GetLightIntensity() const { return sunIntensity; }
    float GetShadowStrength() const { return sunShadowStrength; }
    kavraengine::Vector3 GetStartPosition() const { return startPosition; }
    void SetStartPosition(kavraengine::Vector3 v) { startPosition = v; }
    kavraengine::Vector2 GetMapOffset() const { return mapOffset; }
    void SetMapOffset(kavraengine::Vector2 v) { mapOffset = v; }
    kavraengine::Vector2 GetMapScale() const { return mapScale; }
    void SetMapScale(kavraengine::Vector2 v) { mapScale = v; }
    float GetMapRotation() const { return mapRotation; }
    void SetMapRotation(float v) { mapRotation = v; }
    int32_t GetBasePrize() const { return basePrize; }
    void SetBasePrize(int32_t v) { basePrize = v; }
    float GetPrizeMultiplier() const { return prizeMultiplier; }
    void SetPrizeMultiplier(float v) { prizeMultiplier = v; }
};
} // namespace game

VANTOR_DECLARE_ENUM(game::EnvironmentId);
