#pragma once

// Culling: one camera's view into the list of renderers to draw. Five node lists are walked (the
// renderer scene's static occlusion objects and its dynamic renderers, the scene-wide and the camera's
// intermediate renderers, the terrain's renderers), each against the frustum planes or, when the scene
// has occlusion data and the camera asks for it, through the occlusion query; every survivor then passes
// the per-node test of layer, pending removal, LOD level and per-layer cull distance.

#include <cmath>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Camera/CullResults.h"

class Camera;

// The camera's cull entry: "Recursive culling with the same camera is not possible." for a camera that
// is already culling (nothing else happens); a camera that cannot render gives no output.
void CullCamera(const CullingRequest& request, CullResults& results);
// The render pipeline's cull step for a camera's own render: flags 4, plus 2 with occlusion culling on.
// The camera has marked itself as culling.
void CullCameraForRender(Camera& camera, CullResults& results);

void PrepareSceneCullingParameters(const CullingRequest& request, int renderingPath, CullResults& results);
void CullScene(SceneCullingParameters& parameters, CullingOutput& output);
void CullFrustum(const SceneCullingParameters& parameters, CullingOutput& output);
void CullWithOcclusion(SceneCullingParameters& parameters, CullingOutput& output);
// The occlusion kit's frustum of the parameters' planes (at most the kit's limit), matrix and position.
occlusion::Frustum MakeOcclusionFrustum(const SceneCullingParameters& parameters);
// Keeps, in order and in place, the indices whose node passes IsNodeVisible.
void FilterVisible(VisibleIndexList& list, const SceneNode* nodes, const AABB* bounds,
                   const SceneCullingParameters& parameters);
// Layer in the culling mask, a renderer not pending removal, an active LOD level, within the layer's
// cull distance; a node whose bounds hold a NaN is never visible.
bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters);

// The six planes (left, right, bottom, top, near, far) of a world-to-clip matrix, each normalised.
void ExtractProjectionPlanes(const Matrix4x4f& worldToClip, Plane planes[6]);

// Whether some of the box lies on the plane's positive side: normal . centre + distance + |normal| .
// extents >= 0, written so that a NaN counts as outside.
inline bool BoxReachesPlane(const AABB& box, const Plane& plane)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    const Vector3f& n = plane.normal;
    const float d = n.x * c.x + n.y * c.y + n.z * c.z + plane.distance +
                    (std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z);
    return d >= 0.0f;
}

// Whether any coordinate of the box's centre or extents is a NaN.
inline bool BoundsHaveNaN(const AABB& box)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    return std::isnan(c.x) || std::isnan(c.y) || std::isnan(c.z) || std::isnan(e.x) || std::isnan(e.y) ||
           std::isnan(e.z);
}

// The later steps culling calls into. An empty entry does nothing: no per-object lights are selected,
// no shadow cull data is made, there are no LOD groups (masks sized 0) and no renderer needs forward
// lighting under the light pre-pass.
struct CullingHooks
{
    // Per-object light selection for the visible nodes (when the request asks for lights and shadows).
    void (*cullPerObjectLights)(CullResults& results);
    // Shadow cull data for the camera, or null; freed by destroyShadowCullData with the results.
    ShadowCullData* (*createShadowCullData)(Camera& camera, CullResults& results);
    void (*destroyShadowCullData)(ShadowCullData* data);
    // The LOD group count, and the active levels (masks) and fades for these LOD parameters.
    int (*getLODGroupCount)();
    void (*computeLODMasks)(const LODParameters& parameters, uint8_t* masks, float* fades, int count);
    // Light pre-pass: whether the renderer has a material whose shader lacks a pre-pass sub-shader; the
    // renderer records the answer as its needs-forward-lighting flag.
    bool (*updateNeedsForwardLighting)(BaseRenderer& renderer);
};
// Null uninstalls. The table is not copied.
void SetCullingHooks(const CullingHooks* hooks);
const CullingHooks& GetCullingHooks();
