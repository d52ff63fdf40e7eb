/*
 * Turns a camera into lists of visible renderers in four stages: scripts and terrain get their
 * say, the parameters are derived, node boxes are tested, and the survivors become visible nodes.
 * CullCamera and CullCameraForRender both run CullCameraSteps, which must prepare the parameters
 * before CullScene, because the node lists, index storage and plane values come from that
 * preparation. CullScene takes either the occlusion or the plain frustum route, and both finish in
 * FilterVisible for the per-node rules. Work on lights, shadows and LOD goes through a shared hook
 * table that other code installs and whose entries may be null.
 */
#include "Runtime/Camera/Culling/Culling.h"

#include <cmath>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/OcclusionVisibility.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
const CullingHooks kNoCullingHooks = {};
// Points at the empty table until hooks are installed and never becomes null, so call sites test
// just the entry they want to call.
const CullingHooks* s_CullingHooks = &kNoCullingHooks;

// Where a visible node came from, to find its scene node again after script callbacks.
struct VisibleSource
{
    const SceneNode* node;
};

// Resolves the path to 0, 1 or 2. A camera value of -1 defers to the player settings, or to 1
// without settings, and anything still out of range becomes 1. For example, -1 with settings of 2
// gives 2, while a camera value of 5 gives 1.
int EffectiveRenderingPath(const Camera& camera)
{
    int path = camera.GetRenderingPath();
    if (path == -1)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetRenderingPath() : 1;
    }
    return path < 0 || path > 2 ? 1 : path;
}

// Scales all four values by the normal's length, which leaves the plane where it is but turns its
// distance into world units: (0, 0, 2, 4) becomes (0, 0, 1, 2). The layer distances and box tests
// depend on those units.
Plane NormalizedPlane(float a, float b, float c, float d)
{
    const float length = std::sqrt(a * a + b * b + c * c);
    // Written as a negated comparison so that a NaN length is caught along with zero; such a plane
    // is returned unscaled instead of being divided by it.
    if (!(length > 0.0f))
        return Plane(a, b, c, d);
    const float inverse = 1.0f / length;
    return Plane(a * inverse, b * inverse, c * inverse, d * inverse);
}

// Frees the cell array but not the object list's storage, which belongs to visible list 0 and is
// freed by CullingOutput::Release. The pointer is taken by reference and nulled, so a second call
// does nothing.
void FreeVisibility(OcclusionVisibility*& visibility)
{
    if (visibility == nullptr)
        return;
    KAVRA_FREE(kMemTempAlloc, visibility->cellIndices);
    KAVRA_DELETE(visibility, kMemTempAlloc);
    visibility = nullptr;
}

void CullCameraSteps(const CullingRequest& request, CullResults& results)
{
    Camera& camera = *request.camera;
    if (!camera.IsValidToRender())
        return;

    // The ID is read before the script message, because afterwards the reference may point at a
    // destroyed camera and must not be touched until the lookup has returned the same address.
    const int cameraID = camera.GetInstanceID();
    if (camera.GetGameObjectPtr() != nullptr)
        camera.SendMessageToGameObject(EngineMessages::kPreCull);
    // A script may have destroyed the camera.
    if (DereferenceCameraOrNull(cameraID) != &camera)
        return;
    // Evaluated after the pre-cull message, so a script that disables the camera or its object
    // there stops this culling unless the force flag is set. An early return leaves culled at 0
    // and the results without visible nodes.
    const bool active = camera.GetGameObjectPtr() != nullptr && camera.GetGameObject().IsActiveInHierarchy() &&
                        camera.GetEnabled();
    if (!active && (request.flags & kCullFlagForceEvenIfCameraIsNotActive) == 0)
        return;

    if (ITerrainManager* terrain = GetITerrainManager())
        if (camera.GetCullingMask() != 0)
            terrain->CullAllTerrains(camera.GetCullingMask());

    // Has to come before the parameters are prepared, since they take pointers to the scene's
    // bounds and culling then tests those boxes as they are.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->UpdateDirtyBounds();

    PrepareSceneCullingParameters(request, EffectiveRenderingPath(camera), results);

    results.replacementShader = request.replacementShader;
    results.replacementTagID = request.replacementTagID;
    results.replacementTagSet = request.replacementTagSet;

    SceneCullingParameters& parameters = results.sceneCullParameters;
    // Created between preparation and CullScene: the hook can read the finished parameters, and
    // the light selection hook called inside CullScene finds shadowCullData already set.
    if (parameters.cullLightsAndShadows != 0 && s_CullingHooks->createShadowCullData != nullptr)
        results.shadowCullData = s_CullingHooks->createShadowCullData(camera, results);

    CullScene(parameters, results.output);
    results.culled = 1;
}
} // namespace

void SetCullingHooks(const CullingHooks* hooks)
{
    // The table is kept by pointer, not copied, so it must outlive its installation. Passing null
    // goes back to the empty table.
    s_CullingHooks = hooks != nullptr ? hooks : &kNoCullingHooks;
}

const CullingHooks& GetCullingHooks()
{
    return *s_CullingHooks;
}

// Output and results ---------------------------------------------------------------------------------

CullingOutput::~CullingOutput()
{
    Release();
}

void CullingOutput::Release()
{
    for (VisibleIndexList& list : visible)
    {
        KAVRA_FREE(kMemTempAlloc, list.indices);
        list = VisibleIndexList();
    }
    FreeVisibility(occlusionVisibility);
}

void CullingOutput::Allocate(const int counts[kCullingNodeListCount])
{
    Release();
    for (int i = 0; i < kCullingNodeListCount; ++i)
    {
        // A negative count is treated as zero, and an empty list gets a null pointer with reserved
        // 0. The reserved value is the capacity that the culling loops respect when they write
        // indices.
        const int count = counts[i] > 0 ? counts[i] : 0;
        visible[i].indices = count > 0 ? static_cast<int*>(KAVRA_MALLOC(kMemTempAlloc, size_t(count) * sizeof(int)))
                                       : nullptr;
        visible[i].size = 0;
        visible[i].reserved = count;
    }
}

CullResults::CullResults()
    : nodes(kMemTempAlloc), activeLights(kMemTempAlloc), objectLightIndices(kMemTempAlloc), objectLightOffsets(kMemTempAlloc),
      shadowedLights(kMemTempAlloc), lodMasks(kMemTempAlloc), lodFades(kMemTempAlloc), terrainNodes(kMemTempAlloc),
      terrainBounds(kMemTempAlloc)
{
    sceneCullParameters.worldToClip.SetIdentity();
}

CullResults::~CullResults()
{
    // Runs in the destructor body, so the output, nodes and parameters are still alive while the
    // hook tears down the shadow data. The destroy hook has to match the create hook that made the
    // data.
    if (shadowCullData != nullptr && s_CullingHooks->destroyShadowCullData != nullptr)
        s_CullingHooks->destroyShadowCullData(shadowCullData);
    shadowCullData = nullptr;
}

// Entry points -------------------------------------------------------------------------------------------

void CullCamera(const CullingRequest& request, CullResults& results)
{
    if (request.camera == nullptr)
        return;
    Camera& camera = *request.camera;
    if (camera.IsCulling())
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", camera.GetInstanceID());
        return;
    }
    // Culling runs scripts that can destroy the camera, so the flag is cleared only if the ID
    // still leads to the same object. While the flag is set, a nested CullCamera call for this
    // camera logs an error and returns.
    const int cameraID = camera.GetInstanceID();
    camera.SetCulling(true);
    CullCameraSteps(request, results);
    if (DereferenceCameraOrNull(cameraID) == &camera)
        camera.SetCulling(false);
}

void CullCameraForRender(Camera& camera, CullResults& results)
{
    CullingRequest request;
    request.camera = &camera;
    // The force flag is left out, so a camera that is inactive after its pre-cull message yields
    // no visible nodes. Occlusion is merely requested here; preparation uses it only when the
    // scene has both data and a query.
    request.flags = kCullFlagNeedsLighting | (camera.GetOcclusionCulling() ? kCullFlagOcclusionCull : 0u);
    CullCameraSteps(request, results);
}

// Derives the planes from the clip-space limits -w <= x, y, z <= w by adding each axis row to the
// w row or subtracting it. The order is a low and a high plane per axis, so 4 is near and 5 is
// far, which later code relies on. Normals point inwards: an identity matrix gives planes[0] = (1,
// 0, 0, 1), where x = -1 evaluates to 0 and x = -2 to -1, which is outside.
void ExtractProjectionPlanes(const Matrix4x4f& m, Plane planes[6])
{
    for (int axis = 0; axis < 3; ++axis)
    {
        planes[axis * 2] = NormalizedPlane(m(3, 0) + m(axis, 0), m(3, 1) + m(axis, 1), m(3, 2) + m(axis, 2),
                                           m(3, 3) + m(axis, 3));
        planes[axis * 2 + 1] = NormalizedPlane(m(3, 0) - m(axis, 0), m(3, 1) - m(axis, 1), m(3, 2) - m(axis, 2),
                                               m(3, 3) - m(axis, 3));
    }
}

void PrepareSceneCullingParameters(const CullingRequest& request, int renderingPath, CullResults& results)
{
    Camera& camera = *request.camera;
    SceneCullingParameters& p = results.sceneCullParameters;
    // Resets everything left from an earlier use of these results, so values set conditionally
    // below, such as the occlusion pointers, start out null.
    p = SceneCullingParameters();
    p.cullResults = &results;
    p.camera = &camera;
    RendererScene* scene = GetRendererScenePtr();

    // 1. Occlusion data, when asked for and built.
    if ((request.flags & kCullFlagOcclusionCull) != 0 && scene != nullptr && scene->GetOcclusionData() != nullptr &&
        scene->GetOcclusionQuery() != nullptr)
    {
        p.occlusionData = scene->GetOcclusionData();
        p.occlusionQuery = scene->GetOcclusionQuery();
        p.gateStateOverride = request.gateStateOverride;
        p.extraQueryFlags = request.extraQueryFlags;
    }

    // 2. The five node lists.
    if (scene != nullptr)
    {
        const int total = scene->GetRendererCount();
        // Lists 0 and 1 are neighbouring slices of the same scene arrays, and the clamp keeps the
        // second count from going negative. With 100 renderers and 30 static ones, list 0 covers 0
        // to 29 and list 1 starts at 30, so index 5 in list 1 means scene renderer 35.
        const int statics = scene->GetStaticObjectCount() < total ? scene->GetStaticObjectCount() : total;
        p.nodeLists[kStaticRenderers] = {scene->GetBounds(), scene->GetNodes(), statics};
        p.nodeLists[kDynamicRenderers] = {scene->GetBounds() + statics, scene->GetNodes() + statics, total - statics};
        const IntermediateRenderers& intermediate = scene->GetIntermediateRenderers();
        p.nodeLists[kSceneIntermediateRenderers] = {intermediate.GetBounds(), intermediate.GetNodes(),
                                                    intermediate.GetNodeCount()};
    }
    const IntermediateRenderers& own = camera.GetIntermediateRenderers();
    p.nodeLists[kCameraIntermediateRenderers] = {own.GetBounds(), own.GetNodes(), own.GetNodeCount()};
    results.terrainNodes.clear();
    results.terrainBounds.clear();
    if (ITerrainManager* terrain = GetITerrainManager())
        terrain->AddDetailPatchesToCulling(results.terrainNodes, results.terrainBounds);
    // One index addresses both terrain arrays, so the shorter one sets the count. The node list
    // points into these arrays, which therefore must not grow or shrink until culling is finished.
    const size_t terrainCount = results.terrainNodes.size() < results.terrainBounds.size()
                                    ? results.terrainNodes.size()
                                    : results.terrainBounds.size();
    p.nodeLists[kTerrainRenderers] = {results.terrainBounds.data(), results.terrainNodes.data(), int(terrainCount)};

    // 3. Index lists sized to their node lists.
    int counts[kCullingNodeListCount];
    for (int i = 0; i < kCullingNodeListCount; ++i)
        counts[i] = p.nodeLists[i].count;
    // Must precede the creation of the occlusion result: Allocate releases any earlier visibility,
    // and the new one is built on the list 0 storage allocated here.
    results.output.Allocate(counts);

    // 4. The occlusion result, its object list in list 0's storage.
    if (p.occlusionData != nullptr)
    {
        const int cellCount = occlusion::GetSecondObjectCount(p.occlusionData);
        int* cells = cellCount > 0 ? static_cast<int*>(KAVRA_MALLOC(kMemTempAlloc, size_t(cellCount) * sizeof(int)))
                                   : nullptr;
        results.output.occlusionVisibility = KAVRA_NEW(OcclusionVisibility, kMemTempAlloc)(
            results.output.visible[kStaticRenderers].indices, results.output.visible[kStaticRenderers].reserved,
            cells, cellCount);
    }

    // 5. Frustum planes; with the camera's own view matrix the near and far planes follow its view axis.
    const Matrix4x4f& worldToClip = camera.GetWorldToClipMatrix();
    ExtractProjectionPlanes(worldToClip, p.planes);
    p.planeCount = 6;
    const Vector3f position = camera.GetPosition();
    const float nearClip = camera.GetNear();
    const float farClip = camera.GetFar();
    if (camera.IsImplicitWorldToCamera())
    {
        // The camera looks down its negative Z axis, hence the negative scale. A point is inside
        // the near plane from a depth of nearClip onwards and inside the far plane up to farClip,
        // with depth measured from the position along forward.
        Vector3f forward = camera.GetCameraToWorldMatrix().GetAxisZ();
        const float length = Magnitude(forward);
        forward = length > 1e-5f ? forward * (-1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
        p.planes[4] = Plane(forward, -Dot(forward, position) - nearClip);
        p.planes[5] = Plane(-forward, Dot(forward, position) + farClip);
    }
    // The far plane's distance without the far clip, to which a layer's own range can be added.
    // For a camera at z = 10 looking along +Z with far 1000, the distance is 1010 and base is 10.
    // A layer distance of 50 then gives 60, so that layer ends at z = 60, 50 units ahead.
    const float base = p.planes[5].distance - farClip;

    // 6. Per-layer cull distances.
    const float* distances = camera.GetLayerCullDistances();
    if (camera.GetLayerCullSpherical())
    {
        // In this mode the stored values are radii around the camera, with 0 meaning no limit. In
        // planar mode they are plane distances instead, and 0 is replaced by the far clip, so a
        // reader must check layerCullMode first.
        for (int layer = 0; layer < 32; ++layer)
            p.layerCullDistances[layer] = distances[layer];
        p.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        for (int layer = 0; layer < 32; ++layer)
            p.layerCullDistances[layer] = base + (distances[layer] != 0.0f ? distances[layer] : farClip);
        p.layerCullMode = kLayerCullPlanar;
    }

    // 7. Camera values.
    p.lodParameters.cameraPosition = position;
    p.lodParameters.fieldOfView = camera.GetFov();
    p.lodParameters.orthoSize = camera.GetOrthographicSize();
    p.lodParameters.cameraPixelHeight = int(camera.GetPixelRect().height);
    p.cullingMask = camera.GetCullingMask();
    p.worldToClip = worldToClip;
    p.position = position;
    p.isOrthographic = camera.GetOrthographic() ? 1 : 0;
    p.lodParameters.isOrthographic = p.isOrthographic;

    // 8. Flags.
    const uint8_t occlusion = p.occlusionData != nullptr ? 1 : 0;
    // Follows the data found in step 1, not the request flag, so asking for occlusion in a scene
    // that has none built ends in plain frustum culling.
    p.useOcclusion = p.useOcclusionForShadowCasters = p.useOcclusionForLights = occlusion;
    p.cullLightsAndShadows = (request.flags & kCullFlagNeedsLighting) != 0 ? 1 : 0;

    // 9. Rendering path. The dual-lightmap setting comes with the lightmap settings: until then forward
    // rendering excludes lightmapped shadow casters.
    p.renderingPath = renderingPath;
    p.excludeLightmappedShadowCasters = renderingPath == 1 ? 1 : 0;
    if (renderingPath == 2)
    {
        // The loops do not stop at the first hit, so the hook is called for every non-null
        // renderer in the five lists. Without the hook, path 2 leaves per-object light culling
        // off; the other paths turn it on regardless.
        bool anyForward = false;
        if (s_CullingHooks->updateNeedsForwardLighting != nullptr)
            for (const CullingNodeArray& list : p.nodeLists)
                for (int k = 0; k < list.count; ++k)
                    if (list.nodes[k].renderer != nullptr &&
                        s_CullingHooks->updateNeedsForwardLighting(*list.nodes[k].renderer))
                        anyForward = true;
        p.cullPerObjectLights = anyForward ? 1 : 0;
    }
    else
    {
        p.cullPerObjectLights = 1;
    }

    // 10. LOD masks and fades, one per LOD group.
    const int lodGroups = s_CullingHooks->getLODGroupCount != nullptr ? s_CullingHooks->getLODGroupCount() : 0;
    // Sized before the data pointer is stored below, because resizing may move the storage. With
    // no LOD groups lodMaskCount is 0, and IsNodeVisible then rejects each node that has a nonzero
    // lodMask.
    results.lodMasks.resize(size_t(lodGroups > 0 ? lodGroups : 0));
    results.lodFades.resize(size_t(lodGroups > 0 ? lodGroups : 0));
    if (lodGroups > 0 && s_CullingHooks->computeLODMasks != nullptr)
        s_CullingHooks->computeLODMasks(p.lodParameters, results.lodMasks.data(), results.lodFades.data(), lodGroups);
    p.lodMasks = results.lodMasks.data();
    p.lodMaskCount = int(results.lodMasks.size());
}

bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& p)
{
    // The range check comes first because shifting a 32-bit value by 32 or more is undefined.
    if (node.layer >= 32 || (p.cullingMask & (1u << node.layer)) == 0)
        return false;
    if (node.renderer == nullptr || node.pendingRemoval != 0)
        return false;
    // A zero lodMask means the node is not subject to LOD selection. Otherwise it must share a bit
    // with its group's current mask: a node mask of 1 against a group mask of 2 is hidden, against
    // 3 it is shown.
    if (node.lodMask != 0)
    {
        if (node.lodIndex < 0 || node.lodIndex >= p.lodMaskCount || p.lodMasks == nullptr ||
            (p.lodMasks[node.lodIndex] & node.lodMask) == 0)
            return false;
    }
    // The frustum route has normally dropped such boxes already, but list 0 of the occlusion route
    // arrives here without passing CullBoxes.
    if (BoundsHaveNaN(bounds))
        return false;
    const float distance = p.layerCullDistances[node.layer];
    if (p.layerCullMode == kLayerCullSpherical)
    {
        if (distance == 0.0f)
            return true;
        const Vector3f delta = bounds.m_Center - p.position;
        // Measures to the box centre and ignores its extent, so a large object disappears once its
        // centre is beyond the radius. Comparing squares avoids the root: with a distance of 50, a
        // centre 50 away is kept.
        return Dot(delta, delta) <= distance * distance;
    }
    // Uses a plane parallel to the far plane but at the layer's own distance, which preparation
    // computed for this very normal.
    if (p.layerCullMode == kLayerCullPlanar)
        return BoxReachesPlane(bounds, Plane(p.planes[5].normal, distance));
    return true;
}

void FilterVisible(VisibleIndexList& list, const SceneNode* nodes, const AABB* bounds,
                   const SceneCullingParameters& parameters)
{
    // Compacts the list in place and keeps its order. The write position never passes the read
    // position, so no unread index is overwritten.
    int kept = 0;
    for (int k = 0; k < list.size; ++k)
    {
        const int index = list.indices[k];
        if (IsNodeVisible(nodes[index], bounds[index], parameters))
            list.indices[kept++] = index;
    }
    list.size = kept;
}

namespace
{
// The planes in flat arrays, with the absolute normals the box test needs.
struct FlatPlanes
{
    float nx[kMaxCullingPlanes], ny[kMaxCullingPlanes], nz[kMaxCullingPlanes], d[kMaxCullingPlanes];
    // The absolute normal dotted with the extent is how far a box reaches towards the plane's
    // inner side. For normal (1, 0, 0), distance 0 and centre x = -1, an extent of 2 gives -1 + 2
    // = 1 and is kept, while 0.5 gives -0.5 and is culled.
    float ax[kMaxCullingPlanes], ay[kMaxCullingPlanes], az[kMaxCullingPlanes];
};

// Appends the index of every box not entirely behind one of the planes. Branch-free per box: every plane
// is evaluated and the index is stored unconditionally, the count advancing only for a box inside (a box
// with a NaN fails every comparison). Returns the count.
template <int kPlaneCount>
int CullBoxes(const FlatPlanes& f, int planeCount, const AABB* bounds, int count, int* out)
{
    // A template argument of 0 selects the runtime count; any positive argument fixes the loop
    // length at compile time.
    const int planes = kPlaneCount > 0 ? kPlaneCount : planeCount;
    int size = 0;
    for (int k = 0; k < count; ++k)
    {
        const AABB& box = bounds[k];
        const float cx = box.m_Center.x, cy = box.m_Center.y, cz = box.m_Center.z;
        const float ex = box.m_Extent.x, ey = box.m_Extent.y, ez = box.m_Extent.z;
        bool inside = true;
        for (int i = 0; i < planes; ++i)
            inside &= f.nx[i] * cx + f.ny[i] * cy + f.nz[i] * cz + f.d[i] + (f.ax[i] * ex + f.ay[i] * ey + f.az[i] * ez) >=
                      0.0f;
        // Since size is never above k, out needs room for count entries even if few boxes pass.
        out[size] = k;
        size += inside ? 1 : 0;
    }
    return size;
}
} // namespace

occlusion::Frustum MakeOcclusionFrustum(const SceneCullingParameters& p)
{
    occlusion::Plane planes[occlusion::kMaxPlanes];
    const int planeCount = p.planeCount < occlusion::kMaxPlanes ? p.planeCount : occlusion::kMaxPlanes;
    for (int i = 0; i < planeCount; ++i)
    {
        planes[i].normal[0] = p.planes[i].normal.x;
        planes[i].normal[1] = p.planes[i].normal.y;
        planes[i].normal[2] = p.planes[i].normal.z;
        planes[i].distance = p.planes[i].distance;
    }
    const float position[3] = {p.position.x, p.position.y, p.position.z};
    return occlusion::Frustum(planes, planeCount, p.worldToClip.m_Data, position);
}

void CullFrustum(const SceneCullingParameters& p, CullingOutput& output)
{
    // Clamped to 0 to 10 so that the fixed arrays in FlatPlanes cannot be overrun. With no planes,
    // no box is rejected here and FilterVisible alone decides.
    const int planeCount = p.planeCount < kMaxCullingPlanes ? (p.planeCount > 0 ? p.planeCount : 0) : kMaxCullingPlanes;
    FlatPlanes f;
    for (int i = 0; i < planeCount; ++i)
    {
        f.nx[i] = p.planes[i].normal.x;
        f.ny[i] = p.planes[i].normal.y;
        f.nz[i] = p.planes[i].normal.z;
        f.d[i] = p.planes[i].distance;
        f.ax[i] = std::fabs(f.nx[i]);
        f.ay[i] = std::fabs(f.ny[i]);
        f.az[i] = std::fabs(f.nz[i]);
    }
    for (int listIndex = 0; listIndex < kCullingNodeListCount; ++listIndex)
    {
        const CullingNodeArray& list = p.nodeLists[listIndex];
        VisibleIndexList& visible = output.visible[listIndex];
        // Limits the boxes tested to the list's capacity, as CullBoxes does no bounds check of its
        // own on the output.
        const int count = list.count < visible.reserved ? list.count : visible.reserved;
        visible.size = count <= 0 ? 0
                       : planeCount == 6
                           ? CullBoxes<6>(f, planeCount, list.bounds, count, visible.indices)
                           : CullBoxes<0>(f, planeCount, list.bounds, count, visible.indices);
        // Nodes are read only for the boxes that passed.
        FilterVisible(visible, list.nodes, list.bounds, p);
    }
}

void CullWithOcclusion(SceneCullingParameters& p, CullingOutput& output)
{
    OcclusionVisibility* visibility = output.occlusionVisibility;
    if (visibility == nullptr || p.occlusionQuery == nullptr)
    {
        // Clearing the flags tells later readers of the parameters that this camera's result came
        // from the frustum alone.
        p.useOcclusion = p.useOcclusionForShadowCasters = 0;
        CullFrustum(p, output);
        return;
    }

    // 1. The kit's frustum: the six planes and any extra ones, the matrix and the camera position.
    const occlusion::Frustum frustum = MakeOcclusionFrustum(p);

    // 2. The portal-visibility query.
    if (p.gateStateOverride != nullptr)
        p.occlusionQuery->SetGateOverride(p.gateStateOverride, size_t(occlusion::GetGateStateBytes(p.occlusionData)));
    const int result = p.occlusionQuery->QueryPortalVisibility(frustum, visibility->visibility,
                                                               p.extraQueryFlags | occlusion::kQueryFrustumCull);

    // 3. Outside the data's volume: frustum culling, and no occlusion for this camera's shadow casters.
    if (result == occlusion::kQueryOutsideVolume)
    {
        p.useOcclusion = 0;
        p.useOcclusionForShadowCasters = 0;
        CullFrustum(p, output);
        return;
    }

    // 4. List 0 is what the query left in its object list (the same storage).
    {
        VisibleIndexList& list = output.visible[kStaticRenderers];
        const CullingNodeArray& nodes = p.nodeLists[kStaticRenderers];
        int size = 0;
        const int found = visibility->objects.GetCount();
        // The query wrote straight into the shared storage, so list.size does not know about it
        // yet and the count comes from the object list. Indices outside the node list are dropped
        // before FilterVisible uses them to read nodes and bounds.
        for (int k = 0; k < found && k < list.reserved; ++k)
        {
            const int index = list.indices[k];
            if (index >= 0 && index < nodes.count)
                list.indices[size++] = index;
        }
        list.size = size;
        FilterVisible(list, nodes.nodes, nodes.bounds, p);
        // Both views share one array, so after filtering the object list must take the shorter
        // count or it would still expose leftover entries at the end.
        visibility->objects.SetCount(list.size);
    }

    // 5. The other lists through the occlusion buffer.
    for (int listIndex = kDynamicRenderers; listIndex < kCullingNodeListCount; ++listIndex)
    {
        const CullingNodeArray& list = p.nodeLists[listIndex];
        VisibleIndexList& visible = output.visible[listIndex];
        int size = 0;
        for (int k = 0; k < list.count && size < visible.reserved; ++k)
        {
            const Vector3f min = list.bounds[k].GetMin();
            const Vector3f max = list.bounds[k].GetMax();
            const float boxMin[3] = {min.x, min.y, min.z};
            const float boxMax[3] = {max.x, max.y, max.z};
            // The buffer is the one handed to the query above, so these tests have to follow it.
            if (visibility->buffer.IsBoxVisible(boxMin, boxMax))
                visible.indices[size++] = k;
        }
        visible.size = size;
        FilterVisible(visible, list.nodes, list.bounds, p);
    }
}

void CullScene(SceneCullingParameters& p, CullingOutput& output)
{
    if (p.useOcclusion != 0)
        CullWithOcclusion(p, output);
    else
        CullFrustum(p, output);

    CullResults& results = *p.cullResults;
    results.nodes.clear();
    // 2. A visible node per survivor, its transform copied now; the scene node it came from is kept so
    // that nodes removed by script callbacks below are recognised.
    DynamicArray<const SceneNode*> sources(kMemTempAlloc);
    // Holds positions valid in both results.nodes and sources, which are filled in step and must
    // stay parallel for the loops below.
    DynamicArray<int> willRender(kMemTempAlloc);
    size_t total = 0;
    for (const VisibleIndexList& list : output.visible)
        total += size_t(list.size);
    results.nodes.reserve(results.nodes.size() + total);
    sources.reserve(total);
    for (int listIndex = 0; listIndex < kCullingNodeListCount; ++listIndex)
    {
        const CullingNodeArray& list = p.nodeLists[listIndex];
        const VisibleIndexList& visible = output.visible[listIndex];
        for (int k = 0; k < visible.size; ++k)
        {
            const SceneNode& node = list.nodes[visible.indices[k]];
            VisibleNode& out = results.nodes.push_back();
            out.renderer = node.renderer;
            out.lodFade = 0.0f;
            // Dereferenced without a check because both culling routes end in FilterVisible, which
            // removes nodes with a null renderer.
            out.SetTransformInfo(node.renderer->GetTransformInfo());
            sources.push_back(&node);
            if (node.needsWillRenderObject != 0)
                willRender.push_back(int(results.nodes.size() - 1));
        }
    }

    // 3. Per-object lights.
    if (p.cullLightsAndShadows != 0 && s_CullingHooks->cullPerObjectLights != nullptr)
        s_CullingHooks->cullPerObjectLights(results);

    // 4. Visibility bytes and became-visible.
    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr)
        scene->NotifyVisible(output);

    // 5. "OnWillRenderObject" in visible order, the scene locked: a renderer a script disables or destroys
    // here stays in place (marked pending removal) until the camera has rendered.
    if (scene != nullptr)
        scene->Lock(true);
    for (int index : willRender)
    {
        const SceneNode& node = *sources[size_t(index)];
        // An earlier callback in this loop may have removed this renderer, so its node is looked
        // at again just before use.
        if (node.renderer == nullptr || node.pendingRemoval != 0)
            continue;
        if (Component* receiver = node.renderer->GetMessageReceiver())
            if (receiver->GetGameObjectPtr() != nullptr)
                receiver->SendMessageToGameObject(EngineMessages::kOnWillRenderObject);
    }
    if (scene != nullptr)
        scene->Lock(false);

    // 6. Transform data after the callbacks (a renderer removed meanwhile keeps the copy taken above).
    for (size_t k = 0; k < results.nodes.size() && k < sources.size(); ++k)
    {
        const SceneNode& node = *sources[k];
        if (node.renderer == nullptr || node.pendingRemoval != 0)
            continue;
        // Refreshes the earlier copy so that an object moved by a callback is rendered at its new
        // transform.
        results.nodes[k].SetTransformInfo(node.renderer->GetTransformInfo());
    }
}
