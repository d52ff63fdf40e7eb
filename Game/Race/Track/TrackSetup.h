#pragma once

// The behaviour on a track's root that makes the track race-ready. At start it walks the root's direct
// children and, by marker texts in their names (Game/GameTexts.h), switches shadows, adds mesh or box
// colliders with the road's or the barriers' physic material, moves barriers to the barrier layer, makes
// props knockable and keeps the road's collider and material and the two start markers for the race and
// the wheels' surface probes. LoadLightmaps installs a track variant's baked lightmaps from the track's
// configuration text asset (JSON: the lightmap count under the count key).

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct TrackSetup : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TrackSetup);

    // The behaviour that started last.
    static vantor::Ref<TrackSetup> instance;

    vantor::Ref<kavraengine::Collider> roadCollider; // the road object's collider: the wheels' ground
    vantor::Ref<kavraengine::Material> roadMaterial;
    vantor::Ref<kavraengine::Transform> startPoint;
    vantor::Ref<kavraengine::Transform> alternativeStart;

    // A null met on the way (a grandchild without a renderer) raises System.NullReferenceException and
    // ends the walk there; the children before keep their set-up.
    void Start();

    // `prefabName` is the configuration name, the lightmap separator and the variant (split at the last
    // separator; none raises System.ArgumentOutOfRangeException before anything loads). A missing
    // configuration changes nothing; a negative count raises System.OverflowException with the settings
    // unchanged; a lightmap texture that is missing leaves its entry without one.
    static void LoadLightmaps(vantor::ManagedString* prefabName);
    // The count member's integer reading of a configuration text (0 without the member or when it is no
    // decimal integer); malformed JSON raises the JSON reader's own exception.
    static int32_t LightmapCount(vantor::ManagedString* configuration);
};
} // namespace game
