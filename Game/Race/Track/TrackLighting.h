#pragma once

// The race controller's set-up of the track's sun: after the race loading screen has loaded the track,
// Apply takes the track root and the sun object from the screen's registry of loaded objects, turns and
// scales the sun object as the current track gives, sets the light inside it (angles, shadow strength,
// intensity) or, without a sun object, clones the default sun turned by the track's light angles; the
// shadow option 0 (GameGlobals::GraphicsLevel, whose level 0 has no shadows) switches the light's shadows
// off, and the track set-up flag (GameGlobals::TrackLightmapsEnabled) installs the track's baked lightmaps.
// Main thread only.

#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CheckpointTracker;
struct SceneLightRef;

struct TrackLighting : vantor::Object
{
    VANTOR_DECLARE_CLASS(TrackLighting);

    vantor::Ref<kavraengine::GameObject> sunObject; // none when the track registered no sun
    vantor::Ref<CheckpointTracker> trackComponent;  // the track's checkpoint tracker, kept for the race
    vantor::Ref<SceneLightRef> lightHolder;         // the sun object's light holder, kept across calls

    static TrackLighting* New();
    // `trackName` is the track's prefab name (the lightmap configuration's text). No loading screen or no
    // track root under its key raises System.NullReferenceException before anything changes; a sun object
    // without a light holder raises it after the sun is turned; a missing default sun prefab raises
    // System.ArgumentException. With the shadow option 0 and no sun object, the shadows go off on the light
    // holder of an earlier call or, without one, on the default sun's light. A track root without a track
    // set-up installs no lightmaps.
    void Apply(vantor::ManagedString* trackName);
};
} // namespace game
