#pragma once

// Small behaviours and static classes of the race scene: a decal that follows its target over the ground,
// a marker without behaviour, the parking zone that counts the car's wheels, a mesh conformed to the
// ground below it, the respawn points, the scene's main light, the track-variant material switch and the
// grid spacing of the start slots.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Physics/RaycastHit.h"
#include "Managed/KavraEngine/Rendering/Light.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// Keeps its object on the ground under its target, upright along the ground's normal and turned like the
// target about that normal (after the target moved: LateUpdate).
struct GroundFollower : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(GroundFollower);

    vantor::Ref<kavraengine::Transform> target;
    kavraengine::Vector3 groundNormal;
    kavraengine::Vector3 groundPoint;
    kavraengine::RaycastHit hit;

    void LateUpdate();
};

struct MarkerBehaviour : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(MarkerBehaviour);
};

// Moves every vertex of the object's mesh down onto the ground layers below it (the offsets are taken
// unrotated and unscaled from the object's position); a vertex above nothing drops by 10.
void ConformMeshToGround(kavraengine::Component* self, kavraengine::MeshFilter* filter);
// The mask of the four ground layers (an unknown layer name sets bit 31, as a shift by -1 does).
int32_t GroundLayerMask();

// Counts the car's wheels inside; all four in sets allWheelsIn, the first leaving clears it.
struct ParkingZone : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ParkingZone);

    bool allWheelsIn;
    int32_t wheelCount;

    void Start();
    void OnTriggerEnter(kavraengine::Collider* other);
    void OnTriggerExit(kavraengine::Collider* other);
};

struct GroundConformMesh : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(GroundConformMesh);

    vantor::Ref<vantor::Action> onEvent;
    vantor::Ref<kavraengine::MeshFilter> meshFilter;
    vantor::Ref<kavraengine::Mesh> mesh;
    vantor::Ref<vantor::ArrayOf<kavraengine::Vector3>> vertices;

    void Start();
    void Notify();
};

// Its children are the points the car can be put back at.
struct RespawnPoints : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RespawnPoints);

    static vantor::Ref<RespawnPoints> instance;

    void Awake();
    // The nearest child (the first of equally near ones), or null without children.
    kavraengine::Transform* FindNearest(kavraengine::Vector3 point);
};

struct SceneLightRef : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SceneLightRef);

    static vantor::Ref<SceneLightRef> instance;
    vantor::Ref<kavraengine::Light> light;

    void Awake();
};

// One material per track variant 1-6; the renderer gets the current track's (material 1 for any other
// variant).
struct TrackVariantMaterial : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TrackVariantMaterial);

    vantor::Ref<kavraengine::Material> material1;
    vantor::Ref<kavraengine::Material> material2;
    vantor::Ref<kavraengine::Material> material3;
    vantor::Ref<kavraengine::Material> material4;
    vantor::Ref<kavraengine::Material> material5;
    vantor::Ref<kavraengine::Material> material6;

    void Start();
};

// The spacing of the start grid [m]: slots alternate left and right, one row per slot behind the first.
struct GridSpacing : vantor::Object
{
    VANTOR_DECLARE_CLASS(GridSpacing);

    static int32_t lateral;
    static int32_t longitudinal;

    static kavraengine::Vector3 GridOffset(int32_t slot);
};
} // namespace game
