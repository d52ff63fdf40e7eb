#pragma once

// The behaviour on a track's root that makes the track race-ready. It publishes itself in `instance` and
// keeps the road's collider and material and the two start markers for the race and the wheels' surface
// probes; the walk over the track's children that fills them comes with the race scene.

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
};
} // namespace game
