/*
 * Works out which renderers can cast shadows into a camera's view for a given light, and turns
 * them into draw records. PrepareShadowCullData must run first: it condenses the camera into a
 * ShadowCullData, which the per-light functions take as const. For each light, a set of planes is
 * derived from that data, the node lists are culled against it into index lists in a
 * CullingOutput, and those lists are shrunk in place by the caster test. Gathering then reads the
 * surviving indices and appends records and parts. Indices refer to the node lists in the scene
 * culling parameters, so those lists must stay unchanged from culling to gathering.
 */
#include "Runtime/Camera/Shadows/ShadowCulling.h"

#include <cmath>
#include <limits>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/Culling.h"
#include "Runtime/Camera/Culling/OcclusionVisibility.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/Geometry/FrustumGeometry.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// These values index the frustum plane arrays, kClipNormals and the skip, facing and usable arrays
// alike, so changing the order means changing all of them together.
enum FrustumPlaneIndex
{
    kPlaneLeft = 0,
    kPlaneRight = 1,
    kPlaneBottom = 2,
    kPlaneTop = 3,
    kPlaneNear = 4,
    kPlaneFar = 5,
};

// Unit clip-space normals of the six planes, in plane order.
const Vector3f kClipNormals[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                  Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
// The side planes as a ring around the view axis.
const int kSideRing[4] = {kPlaneLeft, kPlaneBottom, kPlaneRight, kPlaneTop};

// With no current quality level the distance is 0. A quality distance of 150 with a far clip of
// 1000 gives 150; with a far clip of 100 it gives 100.
float CameraShadowDistance(const Camera& camera)
{
    const QualitySetting* quality = GetCurrentQualityLevel();
    const float qualityDistance = quality != nullptr ? quality->shadowDistance : 0.0f;
    const float farClip = camera.GetFar();
    return qualityDistance < farClip ? qualityDistance : farClip;
}

Vector3f CameraViewDirection(const Camera& camera)
{
    // The camera looks along its negative z axis, hence the minus sign in the scale below, which
    // also normalises the result.
    const Vector3f axis = camera.GetCameraToWorldMatrix().GetAxisZ();
    const float length = Magnitude(axis);
    return length > 1e-5f ? axis * (-1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
}

// A view volume is a plain perspective when each side edge's far corner lies where the near corner,
// scaled from the camera position by far / near, puts it (within 1 % of the edge's squared length).
bool IsPlainPerspective(const Matrix4x4f& worldToClip, const Vector3f& position, float nearClip, float farClip)
{
    // The corners come from the matrix itself, so an oblique or skewed projection shows up here
    // even when its near and far values look ordinary. An orthographic one fails as well, because
    // its side edges do not spread out from the camera position.
    Matrix4x4f clipToWorld;
    InvertMatrix4x4Full(worldToClip, clipToWorld);
    Vector3f corners[8];
    GetFrustumCorners(clipToWorld, corners);
    if (!(nearClip > 0.0f))
        return false;
    // Near 0.5 and far 500 give a scale of 1000. The test above has already turned away a zero,
    // negative or NaN near distance, so the division has a positive divisor.
    const float scale = farClip / nearClip;
    for (int i = 0; i < 4; ++i)
    {
        // Corner i + 4 is the far end of the side edge that starts at near corner i. Both sides of
        // the test below are squared, so a corner may be off by up to a tenth of the edge's
        // length.
        const Vector3f edge = corners[i + 4] - corners[i];
        const Vector3f expected = position + (corners[i] - position) * scale;
        const Vector3f error = corners[i + 4] - expected;
        // Written so that a NaN counts as a miss.
        if (!(SqrMagnitude(error) <= 0.01f * SqrMagnitude(edge)))
            return false;
    }
    return true;
}

// Scale 1 leaves the point where it is and scale 0 moves it onto the centre. With the camera as
// centre, the point slides along its own view ray, so a corner of a perspective frustum stays on
// its side edge.
Vector3f PullToward(const Vector3f& point, const Vector3f& centre, float scale)
{
    return centre + (point - centre) * scale;
}

// The spot light's view frustum (looking along its +z, without its transform's scale).
Matrix4x4f SpotLightWorldToClip(const Light& light)
{
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0001f, light.GetRange());
    Matrix4x4f flip;
    // The projection looks down negative z while the light shines along positive z, so z is
    // mirrored between the light's local space and the projection. Applied to a point, the order
    // is world to local, then mirror, then projection.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f view;
    MultiplyMatrices4x4(flip, light.GetWorldToLocalMatrix(), view);
    Matrix4x4f worldToClip;
    MultiplyMatrices4x4(projection, view, worldToClip);
    return worldToClip;
}

// Start of a list within the combined box array, which leaves out list 0. If lists 1 to 4 hold 10,
// 5, 0 and 3 nodes, their offsets are 0, 10, 15 and 15.
int ListOffset(const SceneCullingParameters& p, int list)
{
    int offset = 0;
    for (int i = kDynamicRenderers; i < list; ++i)
        offset += p.nodeLists[i].count;
    return offset;
}

// Directional casters through the occlusion kit: static casters straight into list 0, lists 1-4 as
// one array of boxes whose results are split back by list.
void CullShadowCastersWithOcclusion(SceneCullingParameters& p, const CullResults& cameraResults,
                                    const Vector3f& towardsLight, CullingOutput& output)
{
    const OcclusionVisibility* cameraVisibility = cameraResults.output.occlusionVisibility;
    // 1. The kit's frustum from the caster planes.
    const occlusion::Frustum frustum = MakeOcclusionFrustum(p);

    // 2. The camera's visible nodes of lists 1-4 and every node of those lists as boxes.
    int boxCount = 0;
    // Both totals are counted first so that each array can be reserved once at its final size.
    int visibleCount = 0;
    for (int list = kDynamicRenderers; list < kCullingNodeListCount; ++list)
    {
        boxCount += p.nodeLists[list].count;
        visibleCount += cameraResults.output.visible[list].size;
    }
    DynamicArray<occlusion::Box> boxes(kMemTempAlloc);
    DynamicArray<int> visible(kMemTempAlloc);
    boxes.reserve(size_t(boxCount));
    visible.reserve(size_t(visibleCount));
    for (int list = kDynamicRenderers; list < kCullingNodeListCount; ++list)
    {
        // Boxes are appended in list order and node order, so a node's box index is its list
        // offset plus its own index. The visible indices are shifted by the same offset to point
        // into that array, and step 5 undoes the shift.
        const int offset = ListOffset(p, list);
        const VisibleIndexList& seen = cameraResults.output.visible[list];
        for (int k = 0; k < seen.size; ++k)
            visible.push_back(seen.indices[k] + offset);
        const CullingNodeArray& nodes = p.nodeLists[list];
        for (int k = 0; k < nodes.count; ++k)
        {
            const Vector3f min = nodes.bounds[k].GetMin();
            const Vector3f max = nodes.bounds[k].GetMax();
            boxes.push_back(occlusion::Box{{min.x, min.y, min.z}, {max.x, max.y, max.z}});
        }
    }
    const occlusion::IndexList visibleReceivers(visible.data(), int(visible.size()), int(visible.size()));

    // 3. The culler, after the query's gate-state override.
    if (p.gateStateOverride != nullptr)
        p.occlusionQuery->SetGateOverride(p.gateStateOverride, size_t(occlusion::GetGateStateBytes(p.occlusionData)));
    const float light[3] = {towardsLight.x, towardsLight.y, towardsLight.z};
    const occlusion::ShadowCuller culler(p.occlusionData, cameraVisibility->visibility, light, boxes.data(),
                                         int(boxes.size()), visibleReceivers, &frustum);

    // 4. Static casters into list 0, dynamic ones into a buffer of box indices.
    {
        // The kit writes straight into the output's index storage with its reserved size as the
        // limit, so the list's size has to be set from the kit's count afterwards.
        VisibleIndexList& statics = output.visible[kStaticRenderers];
        occlusion::IndexList list(statics.indices, statics.reserved);
        p.occlusionQuery->QueryStaticShadowCasters(culler, list);
        statics.size = list.GetCount();
    }
    // With four-byte ints the stack buffer holds 499 indices. 499 boxes need 1996 bytes and stay
    // on the stack; 500 need 2000 and go to the temporary allocator.
    constexpr size_t kStackBytes = 1999;
    int stack[kStackBytes / sizeof(int)];
    int* results = stack;
    if (size_t(boxCount) * sizeof(int) > kStackBytes)
        results = static_cast<int*>(KAVRA_MALLOC(kMemTempAlloc, size_t(boxCount) * sizeof(int)));
    occlusion::IndexList dynamics(results, boxCount);
    if (boxCount > 0)
        p.occlusionQuery->QueryDynamicShadowCasters(culler, boxes.data(), boxCount, dynamics);

    // 5. Each result back to its list.
    for (int list = kDynamicRenderers; list < kCullingNodeListCount; ++list)
        output.visible[list].size = 0;
    const int found = dynamics.GetCount();
    for (int k = 0; k < found; ++k)
    {
        // With lists of 10, 5, 0 and 3 nodes, index 16 falls in the range 15 to 17 of list 4 and
        // becomes its node 1. An empty list has an empty range and cannot match, even though it
        // shares its offset with the next list.
        const int index = results[k];
        for (int list = kDynamicRenderers; list < kCullingNodeListCount; ++list)
        {
            const int offset = ListOffset(p, list);
            if (index >= offset && index < offset + p.nodeLists[list].count)
            {
                VisibleIndexList& target = output.visible[list];
                // An index that would not fit in the reserved storage is dropped instead of
                // written past the end.
                if (target.size < target.reserved)
                    target.indices[target.size++] = index - offset;
                break;
            }
        }
    }
    // The pointer differs from the stack array just when the heap branch was taken, so this
    // comparison decides whether there is anything to free.
    if (results != stack)
        KAVRA_FREE(kMemTempAlloc, results);

    // 6. The per-node test.
    for (int list = 0; list < kCullingNodeListCount; ++list)
        FilterVisible(output.visible[list], p.nodeLists[list].nodes, p.nodeLists[list].bounds, p);
}
} // namespace

// Cull data -----------------------------------------------------------------------------------------------

float GetShadowSphereOffsetFactor(const Camera& camera)
{
    const float c = 1.0f - camera.GetFov() / 180.0f;
    // Written as a negated comparison so that a NaN field of view also gives 0. A field of view of
    // 60 gives c = 0.667 and a factor of about 0.267; 90 gives 0.2.
    if (!(c >= 0.0f))
        return 0.0f;
    return 0.4f * (c < 1.0f ? c : 1.0f);
}

bool CalculateShadowCullingSphere(const Camera& camera, Vector3f& centre, float& radius)
{
    const QualitySetting* quality = GetCurrentQualityLevel();
    if (quality == nullptr || quality->shadowProjection != 1)
        return false;
    // Centre offset and radius add up to d, so the sphere's front touches the shadow distance
    // whatever k is. For a field of view of 60 and d = 150, the centre lies 40 ahead and the
    // radius is 110, which also covers 70 behind the camera.
    const float d = CameraShadowDistance(camera);
    const float k = GetShadowSphereOffsetFactor(camera);
    centre = camera.GetPosition() + CameraViewDirection(camera) * (k * d);
    radius = (1.0f - k) * d;
    return true;
}

bool CalculateShadowFadeParameters(const Camera& camera, float strength, Vector4f& fadeParams, Vector4f& fadeSphere)
{
    const float d = CameraShadowDistance(camera);
    // Centre and radius start as a sphere of radius d around the camera, because
    // CalculateShadowCullingSphere leaves them alone when it returns false.
    Vector3f centre = camera.GetPosition();
    float radius = d;
    const bool useSphere = CalculateShadowCullingSphere(camera, centre, radius);
    // The radius is d or (1 - k) * d with k at most 0.4, so a radius above 0 means that d is above
    // 0 too and can be divided by.
    if (radius > 0.0f)
    {
        const float band = 0.2f * d;
        // The last two values are the scale and offset of a linear ramp. With d = 100 and no
        // sphere, the band is 20, the scale 0.05 and the offset -4, so distance 80 gives 0 and
        // distance 100 gives 1.
        fadeParams = Vector4f(1.0f - strength, camera.GetFar() / d, 1.0f / band, -(radius - band) / band);
    }
    else
    {
        // A scale of 0 and an offset of 1 make the same ramp yield 1 at every finite distance, and
        // no division by a zero d takes place.
        fadeParams = Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    }
    fadeSphere = Vector4f(centre.x, centre.y, centre.z, useSphere ? 1.0f : 0.0f);
    return useSphere;
}

void PrepareShadowCullData(Camera& camera, const Vector3f& cameraPosition, Shader* replacementShader,
                           int replacementTagID, bool replacementTagSet,
                           const SceneCullingParameters* sceneCullingParameters, ShadowCullData& data)
{
    // Starts from the defaults so that nothing from an earlier camera survives in a reused record.
    data = ShadowCullData();
    // 1. Distances, position, direction, viewport.
    data.camera = &camera;
    data.shadowDistance = CameraShadowDistance(camera);
    data.cameraPosition = cameraPosition;
    data.viewDirection = CameraViewDirection(camera);
    data.projectionNear = camera.GetProjectionNear();
    data.projectionFar = camera.GetProjectionFar();
    // The fraction of the way to the projection's far plane at which shadows end: 150 / 1000 =
    // 0.15. Caster culling uses it to pull the far corners in to the shadow distance.
    data.shadowFarScale = data.projectionFar != 0.0f ? data.shadowDistance / data.projectionFar : 1.0f;
    const Rectf viewport = camera.GetPixelRect();
    data.viewWidth = viewport.width;
    data.viewHeight = viewport.height;
    data.worldToClip = camera.GetWorldToClipMatrix();

    // 2. A projection that is not a plain perspective (oblique, skewed, orthographic) is culled with the
    // camera's standard projection of its near and far planes.
    if (IsPlainPerspective(data.worldToClip, cameraPosition, data.projectionNear, data.projectionFar))
    {
        // Only the culling matrix varies between these branches; data.worldToClip keeps the
        // camera's real matrix in both.
        data.cullingWorldToClip = data.worldToClip;
    }
    else
    {
        const Matrix4x4f projection = camera.GetImplicitProjection(camera.GetNear(), camera.GetFar());
        MultiplyMatrices4x4(projection, camera.GetWorldToCameraMatrix(), data.cullingWorldToClip);
    }
    InvertMatrix4x4Full(data.cullingWorldToClip, data.cullingClipToWorld);

    // 3. The planes, near and far along the view direction, the far one at the shadow distance.
    ExtractProjectionPlanes(data.cullingWorldToClip, data.shadowFrustumPlanes);
    const Vector3f& forward = data.viewDirection;
    const float along = Dot(forward, cameraPosition);
    data.shadowFrustumPlanes[kPlaneNear] = Plane(forward, -along - camera.GetNear());
    data.shadowFrustumPlanes[kPlaneFar] = Plane(-forward, along + data.shadowDistance);
    for (int i = 0; i < 6; ++i)
        data.casterFrustumPlanes[i] = data.shadowFrustumPlanes[i];
    data.baseDistance = along;
    data.farPlaneDistance = along + camera.GetFar();

    // 4. The stable-fit sphere.
    data.cullingSphereRadius = 1e15f;
    data.useSphereCulling = CalculateShadowCullingSphere(camera, data.cullingSphereCentre, data.cullingSphereRadius) ? 1 : 0;
    data.cullingSphereRadiusSqr = data.cullingSphereRadius * data.cullingSphereRadius;

    // 5. Layer distances and the rest.
    const float* distances = camera.GetLayerCullDistances();
    for (int layer = 0; layer < 32; ++layer)
        data.layerCullDistances[layer] = distances[layer];
    data.layerCullSpherical = camera.GetLayerCullSpherical() ? 1 : 0;
    data.replacementShader = replacementShader;
    data.replacementTagID = replacementTagID;
    data.replacementTagSet = replacementTagSet;
    data.sceneCullParameters = sceneCullingParameters;
    data.visibleResults = nullptr;
}

bool IsShadowReceiverInRange(const ShadowCullData& data, const AABB& bounds)
{
    if (BoundsHaveNaN(bounds))
        return false;
    // Without the sphere the far plane alone decides; the side planes are not consulted, so a
    // receiver beside the view still counts as in range.
    if (data.useSphereCulling == 0)
        return BoxReachesPlane(bounds, data.shadowFrustumPlanes[kPlaneFar]);
    const Vector3f delta = bounds.m_Center - data.cullingSphereCentre;
    // A box whose centre is inside the sphere is accepted at once; the box-sphere test is left for
    // boxes that may reach in from outside.
    if (SqrMagnitude(delta) < data.cullingSphereRadiusSqr)
        return true;
    return IntersectAABBSphere(bounds, data.cullingSphereCentre, data.cullingSphereRadius);
}

// Caster volume ---------------------------------------------------------------------------------------------

int CalculateCasterCullingPlanes(const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld,
                                 const Vector3f& cameraPosition, int lightType, const Vector3f& L,
                                 Plane planes[kMaxShadowCullingPlanes], const bool skip[6], float nearScale,
                                 float farScale)
{
    // Builds the volume in two steps: frustum planes the light does not enter through bound it
    // directly, and planes through silhouette edges close the gaps where entry planes were
    // dropped. A plane that cannot be built is left out, which makes the volume larger, so the
    // result may keep extra casters.
    const bool directional = lightType == kLightDirectional;
    bool facing[6];
    bool usable[6];
    int count = 0;
    for (int i = 0; i < 6; ++i)
    {
        Plane plane = frustumPlanes[i];
        usable[i] = true;
        if (directional)
        {
            // A negative product means the light leaves the frustum through this plane, so a
            // caster beyond it throws its shadow away from the view. For light pointing straight
            // down, the bottom plane with normal (0, 1, 0) gives -1 and is kept; the top plane
            // gives 1 and is dropped, since casters above matter.
            facing[i] = Dot(plane.normal, L) < 0.0f;
        }
        else
        {
            // Signed distance of the light from the plane, positive inside. A light up to 0.01
            // outside still counts as inside.
            const float s = Dot(plane.normal, L) + plane.distance;
            facing[i] = s > -0.01f;
            if (facing[i])
            {
                // A light within 0.01 of the plane is too close to give a stable silhouette, so
                // edges of this plane are skipped. If it is slightly outside, the plane is moved
                // out to pass through it: s = -0.005 adds 0.005 to the distance term.
                usable[i] = !(s < 0.01f);
                if (s < 0.0f)
                    plane.distance -= s;
            }
        }
        // skip keeps a plane out of the output but leaves its facing value alone, so its
        // silhouette edges are still built.
        if (facing[i] && !skip[i] && count < kMaxShadowCullingPlanes)
            planes[count++] = plane;
    }

    // The silhouette: side edges around the ring, then the near and far planes' edges with each side.
    auto addEdge = [&](int a, int b, int c) {
        // An edge belongs to the silhouette when the light sees exactly one of its two planes from
        // the inside.
        if (count >= kMaxShadowCullingPlanes || facing[a] == facing[b] || !usable[a] || !usable[b])
            return;
        // Adding plane normals gives clip-space corners, and c is the direction the edge runs in.
        // For left, bottom and far, the edge goes from (-1, -1, -1) to (-1, -1, 1).
        const Vector3f clipStart = kClipNormals[a] + kClipNormals[b] - kClipNormals[c];
        const Vector3f clipEnd = kClipNormals[a] + kClipNormals[b] + kClipNormals[c];
        Vector3f start;
        Vector3f end;
        if (!clipToWorld.PerspectiveMultiplyPoint3(clipStart, start) || !clipToWorld.PerspectiveMultiplyPoint3(clipEnd, end))
            return;
        // The clip matrix still reaches to the camera's full far plane, so corners with positive
        // clip z need farScale to end at the shadow distance.
        start = PullToward(start, cameraPosition, clipStart.z < 0.0f ? nearScale : farScale);
        end = PullToward(end, cameraPosition, clipEnd.z < 0.0f ? nearScale : farScale);
        const Vector3f edge = end - start;
        const float edgeLength = Magnitude(edge);
        if (!(edgeLength > 0.0f))
            return;
        const Vector3f direction = edge * (1.0f / edgeLength);
        Vector3f normal;
        if (directional)
        {
            // The plane contains the edge and the light's direction; for the other light types
            // below it contains the edge and the light's position.
            normal = Cross(direction, L);
        }
        else
        {
            const Vector3f toLight = L - start;
            const float toLightLength = Magnitude(toLight);
            if (!(toLightLength > 0.0f))
                return;
            normal = Cross(direction, toLight * (1.0f / toLightLength));
        }
        const float normalLength = Magnitude(normal);
        // An edge nearly parallel to the light spans no plane with it. The negated form rejects a
        // NaN length too.
        if (!(normalLength >= 0.001f))
            return;
        normal = normal * (1.0f / normalLength);
        // Both frustum normals point inward, so their sum tells which side of the new plane is the
        // inside.
        if (Dot(normal, frustumPlanes[a].normal + frustumPlanes[b].normal) < 0.0f)
            normal = -normal;
        planes[count++] = Plane(normal, -Dot(normal, start));
    };
    for (int i = 0; i < 4; ++i)
        addEdge(kSideRing[i], kSideRing[(i + 1) & 3], kPlaneFar);
    for (int capIndex = 0; capIndex < 2; ++capIndex)
    {
        // In the ring, the next side is perpendicular to the current one, so it serves as the
        // running direction of the edge between the cap and the current side.
        const int cap = capIndex == 0 ? kPlaneNear : kPlaneFar;
        for (int i = 0; i < 4; ++i)
            addEdge(cap, kSideRing[i], kSideRing[(i + 1) & 3]);
    }
    return count;
}

// Casters -----------------------------------------------------------------------------------------------------

bool IsShadowCasterCandidate(const SceneNode& node, const AABB& bounds, const ShadowCullData& data,
                             uint32_t casterMask, bool excludeLightmapped)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || !renderer->GetCastShadows())
        return false;
    if (excludeLightmapped && renderer->HasLightmapIndex())
        return false;
    // The range check comes first because shifting a 32-bit value by 32 or more is undefined.
    if (node.layer >= 32 || (casterMask & (1u << node.layer)) == 0)
        return false;
    const float distance = data.layerCullDistances[node.layer];
    if (distance == 0.0f)
        return true;
    if (data.layerCullSpherical != 0)
    {
        // The spherical mode measures to the centre of the box, so a large box that merely reaches
        // into the distance is rejected, unlike in the plane test below.
        const Vector3f delta = bounds.m_Center - data.cameraPosition;
        return SqrMagnitude(delta) <= distance * distance;
    }
    // Reuses the far plane's normal with another distance term. With baseDistance 10 and a layer
    // distance of 50, the plane sits at 60 along the view direction.
    return BoxReachesPlane(bounds, Plane(data.shadowFrustumPlanes[kPlaneFar].normal, distance + data.baseDistance));
}

void CullShadowCasters(const Light& light, const ShadowCullData& data, bool excludeLightmapped, CullingOutput& output)
{
    if (data.camera == nullptr || data.sceneCullParameters == nullptr)
        return;
    const Camera& camera = *data.camera;
    const int type = light.GetType();

    // 1. The caster volume.
    SceneCullingParameters p = *data.sceneCullParameters;
    const bool skip[6] = {false, false, false, false, false, false};
    const Vector3f lightVector = type == kLightDirectional ? light.GetForwardDirection() : light.GetWorldPosition();
    p.planeCount = CalculateCasterCullingPlanes(data.casterFrustumPlanes, data.cullingClipToWorld, data.cameraPosition,
                                                type, lightVector, p.planes, skip, 1.0f, data.shadowFarScale);

    // 2. The camera's values.
    p.lodParameters.cameraPosition = data.cameraPosition;
    p.position = data.cameraPosition;
    p.cullingMask = camera.GetCullingMask();
    // Layer distances are switched off here because IsShadowCasterCandidate applies them itself in
    // step 4.
    p.layerCullMode = kLayerCullNone;
    p.worldToClip = data.worldToClip;

    // 3. Occlusion for directional casters when the camera's culling used it.
    const CullResults* cameraResults = data.visibleResults;
    // visibleResults may be set although the camera has no occlusion visibility, so both are
    // checked. The occlusion path reads the caster planes from p and therefore has to follow step
    // 1.
    if (type == kLightDirectional && p.useOcclusionForShadowCasters != 0 && cameraResults != nullptr &&
        cameraResults->output.occlusionVisibility != nullptr && p.occlusionQuery != nullptr && p.occlusionData != nullptr)
        CullShadowCastersWithOcclusion(p, *cameraResults, light.GetBackwardDirection(), output);
    else
        CullFrustum(p, output);

    // 4. The caster test and the light's own volume.
    const uint32_t casterMask = light.GetCullingMask() & camera.GetCullingMask();
    Plane spotPlanes[6];
    Matrix4x4f spotWorldToClip;
    if (type == kLightSpot)
    {
        spotWorldToClip = SpotLightWorldToClip(light);
        ExtractProjectionPlanes(spotWorldToClip, spotPlanes);
    }
    const Vector3f lightPosition = light.GetWorldPosition();
    const float range = light.GetRange();
    for (int list = 0; list < kCullingNodeListCount; ++list)
    {
        const CullingNodeArray& nodes = p.nodeLists[list];
        VisibleIndexList& visible = output.visible[list];
        // Compacts the list in place. kept cannot run ahead of k, so a write does not overwrite an
        // index that is still to be read.
        int kept = 0;
        for (int k = 0; k < visible.size; ++k)
        {
            const int index = visible.indices[k];
            const SceneNode& node = nodes.nodes[index];
            const AABB& bounds = nodes.bounds[index];
            if (!IsShadowCasterCandidate(node, bounds, data, casterMask, excludeLightmapped))
                continue;
            if (type == kLightPoint && !IntersectAABBSphere(bounds, lightPosition, range))
                continue;
            if (type == kLightSpot)
            {
                if (!IntersectAABBFrustum(bounds, spotPlanes))
                    continue;
                // The world box of a rotated renderer can be much larger than the renderer itself,
                // so a second test uses its local box. Multiplying by the world matrix first makes
                // the extracted planes come out in local space. The candidate test has already
                // ruled out a null renderer.
                const TransformInfo& info = node.renderer->GetTransformInfo();
                Matrix4x4f localToClip;
                MultiplyMatrices4x4(spotWorldToClip, info.worldMatrix, localToClip);
                Plane localPlanes[6];
                ExtractProjectionPlanes(localToClip, localPlanes);
                if (!IntersectAABBFrustum(info.localAABB, localPlanes))
                    continue;
            }
            visible.indices[kept++] = index;
        }
        visible.size = kept;
    }
}

void GatherShadowCasters(const Light& light, const ShadowCullData& data, const CullingOutput& output,
                         MinMaxBox& casterBounds, ShadowCasters& casters, ShadowCasterParts& parts)
{
    if (data.sceneCullParameters == nullptr)
        return;
    const bool directional = light.GetType() == kLightDirectional;
    Shader* replacement = data.replacementShader;
    for (int list = 0; list < kCullingNodeListCount; ++list)
    {
        const CullingNodeArray& nodes = data.sceneCullParameters->nodeLists[list];
        const VisibleIndexList& visible = output.visible[list];
        for (int k = 0; k < visible.size; ++k)
        {
            const int index = visible.indices[k];
            const SceneNode& node = nodes.nodes[index];
            const AABB& bounds = nodes.bounds[index];
            BaseRenderer* renderer = node.renderer;
            if (renderer == nullptr)
                continue;
            // 1. Whether the caster touches the camera's shadow frustum.
            const bool inFrustum = directional && IntersectAABBFrustum(bounds, data.shadowFrustumPlanes);
            // 2. One part per slot whose shader casts.
            const int first = int(parts.size());
            const int materialCount = renderer->GetMaterialCount();
            for (int slot = 0; slot < materialCount; ++slot)
            {
                Kavra::Material* material = renderer->GetMaterial(slot).Get();
                if (material == nullptr)
                    continue;
                Shader* shader = material->GetShader();
                if (shader == nullptr)
                    continue;
                Shader* used = shader;
                int subShader = 0;
                if (replacement != nullptr)
                {
                    // With a tag set, the material's own shader supplies the tag value and the
                    // replacement must have a subshader with the same value; if either is missing,
                    // the slot is skipped. Without a tag, subshader 0 of the replacement is used.
                    if (data.replacementTagSet)
                    {
                        const Surfex::RuntimeShader* own = shader->GetRuntimeShader();
                        const Surfex::ShaderTagID value = own != nullptr ? own->GetTag(data.replacementTagID, false) : -1;
                        if (value == -1)
                            continue;
                        subShader = replacement->FindSubShaderWithTag(data.replacementTagID, value);
                        if (subShader == -1)
                            continue;
                    }
                    used = replacement;
                }
                else
                {
                    subShader = shader->GetActiveSubShaderIndex();
                }
                if (used->GetShadowCasterPass(subShader) == nullptr)
                    continue;
                ShadowCasterPart& part = parts.push_back();
                part.subsetIndex = renderer->GetSubsetIndex(slot);
                part.subShaderIndex = subShader;
                part.shader = used;
                part.material = material;
            }
            // 3. The record.
            const int end = int(parts.size());
            // A caster without a single casting slot gets no record and does not widen the bounds.
            if (end == first)
                continue;
            ShadowCasterRecord& record = casters.push_back();
            // The record points into the node list instead of copying the node, so it is valid
            // just as long as that list is.
            record.node = &node;
            record.bounds = bounds;
            record.partsStart = first;
            record.partsEnd = end;
            record.cascadeMask = 1;
            // A caster outside the frustum is still recorded, because its shadow may fall inside;
            // it just leaves the bounds alone.
            if (inFrustum)
            {
                casterBounds.Encapsulate(bounds.GetMin());
                casterBounds.Encapsulate(bounds.GetMax());
            }
        }
    }
}

// Records, parts and bounds are added to what the caller passes in; nothing is cleared here, so
// the caller decides whether lights share them.
void CullAndGatherShadowCasters(const Light& light, const ShadowCullData& data, bool excludeLightmapped,
                                MinMaxBox& casterBounds, ShadowCasters& casters, ShadowCasterParts& parts)
{
    if (data.sceneCullParameters == nullptr)
        return;
    if (casters.capacity() < 64)
        casters.reserve(64);
    if (parts.capacity() < 64)
        parts.reserve(64);
    int counts[kCullingNodeListCount];
    // Each index list gets room for every node of its list, the most that culling can return for
    // it.
    for (int i = 0; i < kCullingNodeListCount; ++i)
        counts[i] = data.sceneCullParameters->nodeLists[i].count;
    CullingOutput output;
    output.Allocate(counts);
    CullShadowCasters(light, data, excludeLightmapped, output);
    // Runs between culling and gathering so that the scene hears about the final caster lists,
    // after the light's own tests have shrunk them.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->NotifyVisible(output);
    GatherShadowCasters(light, data, output, casterBounds, casters, parts);
}

// Culling's entries ------------------------------------------------------------------------------------------

ShadowCullData* CreateShadowCullDataForCulling(Camera& camera, CullResults& results)
{
    // The caller owns the returned record and hands it back to DestroyShadowCullDataForCulling. It
    // keeps pointers to the camera and into results, so both must outlive it.
    ShadowCullData* data = KAVRA_NEW(ShadowCullData, kMemTempAlloc)();
    const SceneCullingParameters& p = results.sceneCullParameters;
    PrepareShadowCullData(camera, p.position, results.replacementShader, results.replacementTagID,
                          results.replacementTagSet, &results.sceneCullParameters, *data);
    // Set after PrepareShadowCullData, which resets this pointer to null.
    if (p.occlusionData != nullptr)
        data->visibleResults = &results;
    return data;
}

void DestroyShadowCullDataForCulling(ShadowCullData* data)
{
    // Null is accepted, and the label matches the one used for the allocation.
    if (data != nullptr)
        KAVRA_DELETE(data, kMemTempAlloc);
}
