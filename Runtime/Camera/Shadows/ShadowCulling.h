#pragma once

// Shadow-caster culling. Culling a camera for rendering prepares a ShadowCullData record: the camera's
// frustum cut at the shadow distance, the stable-fit culling sphere, and what caster culling later needs.
// For each shadow-casting light the shadow-map pass then asks for the light's casters: a volume is built
// from the camera frustum and the light (at most 10 planes), the five node lists are culled against it
// (directional lights with occlusion data go through the occlusion kit's shadow culler), each candidate
// passes the caster test, and the survivors become caster records with one part per material slot whose
// shader has a shadow-caster pass. The same record answers whether a receiver lies within shadow range.
// Main thread, inside one camera render; every buffer here is TempAlloc.

#include <cstdint>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"

class Camera;
class Light;
class Shader;
namespace Kavra
{
class Material;
}

struct ShadowCullData
{
    Camera* camera = nullptr;
    // Inverse of cullingWorldToClip.
    Matrix4x4f cullingClipToWorld;
    // The camera's world-to-clip matrix, or a standard projection of its near and far planes times its
    // world-to-camera matrix when its projection is not a plain perspective (oblique, skewed).
    Matrix4x4f cullingWorldToClip;
    Matrix4x4f worldToClip;
    Vector3f cameraPosition;
    // Unit; zero when the camera's third axis is shorter than 1e-5.
    Vector3f viewDirection;
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    // The camera's raw layer distances (0 = no limit) and its spherical layer-culling flag.
    float layerCullDistances[32] = {};
    uint8_t layerCullSpherical = 0;
    // Distance term of the plane parallel to the far plane through the camera.
    float baseDistance = 0.0f;
    // Left, right, bottom, top, near, far with the far plane at the shadow distance: one copy to decide
    // whether a caster widens the directional caster bounds, one to build caster volumes from.
    Plane shadowFrustumPlanes[6];
    Plane casterFrustumPlanes[6];
    // baseDistance + the camera's far clip.
    float farPlaneDistance = 0.0f;
    Vector3f cullingSphereCentre;
    float cullingSphereRadius = 0.0f;
    float cullingSphereRadiusSqr = 0.0f;
    int useSphereCulling = 0;
    // min(far clip, the quality level's shadow distance).
    float shadowDistance = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    // shadowDistance / projectionFar.
    float shadowFarScale = 1.0f;
    // The camera's results when it was occlusion culled (else null).
    CullResults* visibleResults = nullptr;
    const SceneCullingParameters* sceneCullParameters = nullptr;
    Shader* replacementShader = nullptr;
    int replacementTagID = 0;
    bool replacementTagSet = false;
};

struct ShadowCasterRecord
{
    const SceneNode* node = nullptr;
    AABB bounds;
    int partsStart = 0;
    int partsEnd = 0;
    // Bit c: the caster reaches cascade c (all casters start in cascade 0).
    int cascadeMask = 1;
};

struct ShadowCasterPart
{
    int subsetIndex = 0;
    int subShaderIndex = 0;
    Shader* shader = nullptr;
    Kavra::Material* material = nullptr;
};

using ShadowCasters = DynamicArray<ShadowCasterRecord>;
using ShadowCasterParts = DynamicArray<ShadowCasterPart>;

constexpr int kMaxShadowCullingPlanes = kMaxCullingPlanes;

// Fills data for the camera; called by culling for a camera that needs lights and shadows.
void PrepareShadowCullData(Camera& camera, const Vector3f& cameraPosition, Shader* replacementShader,
                           int replacementTagID, bool replacementTagSet,
                           const SceneCullingParameters* sceneCullingParameters, ShadowCullData& data);

// c = 1 - fieldOfView / 180; 0 when c < 0, else 0.4 * min(c, 1).
float GetShadowSphereOffsetFactor(const Camera& camera);
// Only under the stable-fit projection (quality "shadowProjection" 1): the sphere of the shadow distance
// pushed forward by k of it, and true; otherwise false with the outputs untouched.
bool CalculateShadowCullingSphere(const Camera& camera, Vector3f& centre, float& radius);
// The receivers' fade over the last 20 % of the shadow distance: (1 - strength, far / d, 1 / (0.2 d),
// -(R - 0.2 d) / (0.2 d)), or (1 - strength, +inf, 0, 1) when R is not above 0. fadeSphere holds the
// sphere's centre and 1 when the stable-fit sphere is used, else 0. Returns whether it is used.
bool CalculateShadowFadeParameters(const Camera& camera, float strength, Vector4f& fadeParams, Vector4f& fadeSphere);
// Whether a receiver's box can get a shadow from this camera's shadow maps; a box with a NaN cannot.
bool IsShadowReceiverInRange(const ShadowCullData& data, const AABB& bounds);

// The caster volume of a light for a frustum: the frustum planes that keep the light on their inside
// (unless skip[i]) and the planes through the frustum's silhouette edges as the light sees them.
// lightVector is the light's forward direction for a directional light, else its position. Silhouette
// end points are pulled toward the camera position: near ones by nearScale, far ones by farScale. Writes at
// most kMaxShadowCullingPlanes planes and returns their count.
int CalculateCasterCullingPlanes(const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld,
                                 const Vector3f& cameraPosition, int lightType, const Vector3f& lightVector,
                                 Plane planes[kMaxShadowCullingPlanes], const bool skip[6], float nearScale,
                                 float farScale);

// The caster test for one node: casts shadows, not lightmapped when excluded, layer in casterMask, within
// the camera's raw layer distance (0 = no limit).
bool IsShadowCasterCandidate(const SceneNode& node, const AABB& bounds, const ShadowCullData& data,
                             uint32_t casterMask, bool excludeLightmapped);

// The light's caster candidates of the five node lists into output (allocated to the node-list counts).
void CullShadowCasters(const Light& light, const ShadowCullData& data, bool excludeLightmapped, CullingOutput& output);
// The candidates' records and parts; for a directional light the casters that touch the shadow frustum
// widen casterBounds.
void GatherShadowCasters(const Light& light, const ShadowCullData& data, const CullingOutput& output,
                         MinMaxBox& casterBounds, ShadowCasters& casters, ShadowCasterParts& parts);
// What the shadow-map pass runs per light: the index lists, caster culling, became-visible for casters
// only the light sees, and the gathering.
void CullAndGatherShadowCasters(const Light& light, const ShadowCullData& data, bool excludeLightmapped,
                                MinMaxBox& casterBounds, ShadowCasters& casters, ShadowCasterParts& parts);

// Culling's entries: made for a camera culled with lights and shadows, freed with its results.
ShadowCullData* CreateShadowCullDataForCulling(Camera& camera, CullResults& results);
void DestroyShadowCullDataForCulling(ShadowCullData* data);
