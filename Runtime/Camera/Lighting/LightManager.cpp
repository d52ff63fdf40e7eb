/*
 * Keeps the registered lights in an intrusive list and, for one camera, turns them into sorted
 * light records plus a list of lights for the visible nodes. The culling hooks lead to
 * CullPerObjectLights, which takes a snapshot of the camera and hands it to SelectPerObjectLights.
 * That calls CullLights to build the records in consecutive groups (directional, on-screen spot,
 * on-screen point, off-screen spot, off-screen point), then NodeLightFinder to match them with
 * nodes, then marks the shadow casters. Later steps work with indices into the record array and
 * with the group counts, so the group order must hold and the array must not be reordered after
 * CullLights. The manager has to be created before lights are added or culled.
 */
#include "Runtime/Camera/Lighting/LightManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/Culling.h"
#include "Runtime/Camera/Culling/OcclusionVisibility.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/LightSceneSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Foundation/Geometry/FrustumGeometry.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Camera/LOD/LODGroupManager.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Foundation/Math/Simd.h"
#include "Runtime/Player/Settings/QualitySettings.h"

#if KAVRA_SIMD_SSE
#include <emmintrin.h>
#endif

namespace
{
// Owned here: null until CreateLightManager and again after DestroyLightManager.
LightManager* s_LightManager = nullptr;

// The address of this table also serves as its identity: DestroyLightManager compares against it
// to learn whether these hooks are still the installed ones.
const CullingHooks kLightCullingHooks = [] {
    CullingHooks hooks{};
    hooks.cullPerObjectLights = &CullPerObjectLights;
    hooks.getLODGroupCount = &GetLODGroupCountForCulling;
    hooks.computeLODMasks = &CalculateLODMasksForCulling;
    hooks.createShadowCullData = &CreateShadowCullDataForCulling;
    hooks.destroyShadowCullData = &DestroyShadowCullDataForCulling;
    hooks.updateNeedsForwardLighting = &UpdateNeedsForwardLighting;
    return hooks;
}();

// The cast holds for elements that are lights. The manager's head element is a bare link, so
// callers compare with the head before they come here.
Light& LightOf(LightListElement* element)
{
    return *static_cast<Light*>(element);
}

// Light importance without the per-object part: intensity times luminance, x16 for a shadowed
// directional light.
float DirectionalImportance(const Light& light)
{
    // A result of 0 keeps a light from becoming the main light, since CullLights accepts only
    // values above 0. The light can still be recorded as an ordinary directional light.
    if (light.GetRenderMode() == kLightRenderModeNotImportant || light.GetType() == kLightArea ||
        (light.GetActuallyLightmapped() && light.GetLightmappingMode() == kLightmappingBakedOnly))
        return 0.0f;
    const ColorRGBAf& c = light.GetColor();
    float importance = light.GetIntensity() * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
    // A white light of intensity 1 scores 1 without shadows and 16 with them, so an unshadowed
    // white light needs an intensity above 16 to outrank it.
    if (light.GetShadows() != kLightShadowsNone)
        importance *= 16.0f;
    return importance;
}

// A spot or point light that passed the first tests of CullLights. The visible and off-screen
// lists there hold indices into the array of these, so that array must not be reordered while they
// are in use.
struct LocalLight
{
    // Borrowed from the manager's list; not owned.
    Light* light;
    Vector3f centre;
    // Radius of the bounding sphere, which for a spot light is larger than its range.
    float radius;
    // 1 for a light that reaches the culling planes' inside, falling towards 0 for one further
    // outside.
    float fade;
};

// The local-to-world matrix (no scale) of the light's stored world-to-light matrix.
Matrix4x4f LightToWorld(const Light& light)
{
    Matrix4x4f out;
    // A matrix that cannot be inverted gives the identity, so callers always receive an
    // initialised matrix.
    if (!InvertMatrix3DAffine(light.GetWorldToLocalMatrix(), out))
        out.SetIdentity();
    return out;
}

// Strict overlap of two boxes (touching boxes do not overlap); a NaN never overlaps.
inline bool BoxesOverlap(const AABB& a, const AABB& b)
{
    const Vector3f d = a.m_Center - b.m_Center;
    const Vector3f e = a.m_Extent + b.m_Extent;
    return std::fabs(d.x) < e.x && std::fabs(d.y) < e.y && std::fabs(d.z) < e.z;
}

// The squared distance from a point to a box: 0 inside.
inline float SqrDistanceToBox(const Vector3f& p, const AABB& box)
{
    // On each axis this is the gap between the point and the nearest face. With the box centred at
    // 0 and an extent of 3, a point at 5 gives 2 and a point at 1 gives -2, which is raised to 0.
    const float dx = std::max(std::fabs(p.x - box.m_Center.x) - box.m_Extent.x, 0.0f);
    const float dy = std::max(std::fabs(p.y - box.m_Center.y) - box.m_Extent.y, 0.0f);
    const float dz = std::max(std::fabs(p.z - box.m_Center.z) - box.m_Extent.z, 0.0f);
    return dx * dx + dy * dy + dz * dz;
}

// A spot light's frustum, in the node's local space, against the node's local bounds.
bool SpotLightTouchesNode(const Light& source, const Matrix4x4f& nodeMatrix, const AABB& localBounds)
{
    const float range = source.GetRange();
    Matrix4x4f projection;
    // The near distance must stay above zero for a perspective matrix. It follows the range but
    // never drops below 1e-4: range 100 gives 1e-3, while range 5 would give 5e-5 and is raised to
    // 1e-4.
    projection.SetPerspectiveCotan(source.GetCotanHalfSpotAngle(), std::max(range * 1e-5f, 1e-4f), range);
    Matrix4x4f flip;
    // Mirrors z between the light's space and the projection, and therefore has to be applied
    // after lightToNode and before the projection.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f lightToNode, flipped, frustum;
    // Node space goes to world space and then to light space. As the combined matrix starts from
    // node space, the planes extracted from it lie in that space too and can be tested against the
    // local bounds without transforming the box.
    MultiplyMatrices4x4(source.GetWorldToLocalMatrix(), nodeMatrix, lightToNode);
    MultiplyMatrices4x4(flip, lightToNode, flipped);
    MultiplyMatrices4x4(projection, flipped, frustum);
    Plane planes[6];
    ExtractProjectionPlanes(frustum, planes);
    return IntersectAABBPlanes(localBounds, planes, 6);
}

// Signed distance of a point in front of the camera along its view direction, negative behind it.
// The direction must have unit length for the result to be comparable with the clip and shadow
// distances.
float DepthOf(const LightCullingCamera& camera, const Vector3f& point)
{
    return Dot(camera.viewDirection, point) - Dot(camera.viewDirection, camera.position);
}
} // namespace

// Manager ----------------------------------------------------------------------------------------------

LightManager::LightManager()
{
    // The head links to itself, so insertion and traversal need no special case for an empty list.
    // InsertBefore reads the previous link of its position and would meet a null without this.
    m_Head.MakeHead();
}

// Unlinks the lights without destroying them, as the list does not own them. A light left linked
// would write through its links into the dead head when it is removed or destroyed later.
LightManager::~LightManager()
{
    while (m_Head.GetNext() != &m_Head)
        m_Head.GetNext()->RemoveFromList();
    m_Head.RemoveFromList();
}

// Inserting in front of the head appends at the end of the circle. A light already in the list
// moves to the end. The order matters: among directional lights of equal importance CullLights
// picks the earliest as the main light.
void LightManager::AddLight(Light& light)
{
    light.InsertBefore(m_Head);
}

// Does nothing for a light that is in no list, so repeated calls are harmless.
void LightManager::RemoveLight(Light& light)
{
    light.RemoveFromList();
}

// An empty list is recognised by the head's next link pointing at the head, which must not be cast
// to a light.
Light* LightManager::GetFirstLight() const
{
    LightListElement* first = m_Head.GetNext();
    return first == &m_Head ? nullptr : &LightOf(first);
}

// Returns null at the end of the list and also for a light that is not linked. A caller that
// removes lights while iterating must fetch the next one before the removal, because removal
// clears the links.
Light* LightManager::GetNextLight(const Light& light) const
{
    LightListElement* next = static_cast<const LightListElement&>(light).GetNext();
    return next == nullptr || next == &m_Head ? nullptr : &LightOf(next);
}

// Walks the whole list, so the cost grows with the number of lights; keep the result rather than
// calling it in a loop condition.
size_t LightManager::GetLightCount() const
{
    size_t count = 0;
    for (const LightListElement* e = m_Head.GetNext(); e != &m_Head; e = e->GetNext())
        ++count;
    return count;
}

DynamicArray<Light*> LightManager::GetLightsOfType(int type, int layer) const
{
    DynamicArray<Light*> lights(kMemTempAlloc);
    // The layer is wrapped into 0 to 31 because a shift by 32 or more is undefined. Layer 33
    // therefore tests bit 1.
    const uint32_t bit = 1u << (uint32_t(layer) & 31u);
    for (Light* light = GetFirstLight(); light != nullptr; light = GetNextLight(*light))
        if (light->GetType() == type && (light->GetCullingMask() & bit) != 0)
            lights.push_back(light);
    return lights;
}

// A second call keeps the existing manager with its lights but installs the hooks again.
void CreateLightManager()
{
    if (s_LightManager == nullptr)
        s_LightManager = new LightManager();
    SetCullingHooks(&kLightCullingHooks);
}

// The hooks are taken out before the manager is deleted, and only when the installed table is this
// file's own, so that a table set by someone else survives.
void DestroyLightManager()
{
    if (&GetCullingHooks() == &kLightCullingHooks)
        SetCullingHooks(nullptr);
    delete s_LightManager;
    s_LightManager = nullptr;
}

void RefreshLoadedLights()
{
    std::vector<Object*> lights;
    Object::FindAllDerivedObjects(ClassID::Light, &lights, false);
    for (Object* object : lights)
    {
        // The unchecked cast relies on the query above returning objects of the Light class or
        // derived from it.
        Light& light = *static_cast<Light*>(object);
        light.UpdateHalo();
        light.UpdateFlare();
    }
}

void InstallLightManagerHooks()
{
    // Static because only the address is handed over, and it has to stay valid after this function
    // returns.
    static const RenderSettingsLightHooks kHooks = {&CreateLightManager, &DestroyLightManager, &RefreshLoadedLights};
    // A table already in place (a test's) is left alone.
    if (GetRenderSettingsLightHooks() == nullptr)
        SetRenderSettingsLightHooks(&kHooks);
}

// Valid only between CreateLightManager and DestroyLightManager. Code that may run outside that
// span uses GetLightManagerPtr and tests for null, as CullLights does.
LightManager& GetLightManager()
{
    return *s_LightManager;
}

LightManager* GetLightManagerPtr()
{
    return s_LightManager;
}

// Camera ------------------------------------------------------------------------------------------------

void GetLightCullingCamera(Camera& camera, LightCullingCamera& out)
{
    out.position = camera.GetPosition();
    Vector3f forward = camera.GetCameraToWorldMatrix().GetAxisZ();
    const float length = Magnitude(forward);
    // The camera looks along its negative z axis, so one factor both normalises and negates: an
    // axis of (0, 0, 2) has length 2 and gives (0, 0, -1). A nearly zero axis cannot be normalised
    // and falls back to positive z, which keeps the unit length that DepthOf needs.
    out.viewDirection = length > 1e-5f ? forward * (-1.0f / length) : Vector3f(0.0f, 0.0f, 1.0f);
    out.nearClip = camera.GetNear();
    out.farClip = camera.GetFar();
    out.cullingMask = camera.GetCullingMask();
    out.shadowDistance = QualitySettings::GetShadowDistance();
    out.worldToClip = camera.GetWorldToClipMatrix();
}

// An area light reports 2 whatever its own settings are. Another light reports its mode only when
// it has actually been lightmapped, and otherwise 0, so a light merely set to a baked mode still
// counts as real-time.
int GetActiveLightLightmapMode(const Light& light)
{
    if (light.GetType() == kLightArea)
        return 2;
    return light.GetActuallyLightmapped() ? light.GetLightmappingMode() : 0;
}

// Screen rectangle --------------------------------------------------------------------------------------

bool ComputeLightScreenRect(const Light& light, const LightCullingCamera& camera, Rectf& rect)
{
    // 1. The light volume: its corners, and its faces as polygons over them (a box of six quads, or a
    // pyramid of a square base and four triangles).
    Vector3f corners[8];
    int cornerCount = 0;
    const int (*faces)[4] = nullptr;
    int faceCount = 0;
    const float range = light.GetRange();
    // Corner 0 is the apex and 1 to 4 go round the base. A last index of -1 marks a triangle,
    // which the clipping branch below uses to choose between 3 and 4 vertices.
    static const int kPyramidFaces[5][4] = {{1, 2, 3, 4}, {0, 1, 2, -1}, {0, 2, 3, -1}, {0, 3, 4, -1}, {0, 4, 1, -1}};
    // Bits 0, 1 and 2 of a corner index select the high side in x, y and z. Each face lists its
    // corners along its outline, changing one bit at a time: 0, 1, 3, 2 is the low z face.
    // Exchanging two of them would make a self-crossing polygon.
    static const int kBoxFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    if (light.GetType() == kLightSpot)
    {
        // Fills only the first five of the eight corners, hence the separate corner count.
        GetSpotLightPyramid(LightToWorld(light), corners, range, light.GetCotanHalfSpotAngle());
        cornerCount = 5;
        faces = kPyramidFaces;
        faceCount = 5;
    }
    else
    {
        const Vector3f c = light.GetWorldPosition();
        for (int i = 0; i < 8; ++i)
            corners[i] = Vector3f(c.x + ((i & 1) ? range : -range), c.y + ((i & 2) ? range : -range),
                                  c.z + ((i & 4) ? range : -range));
        cornerCount = 8;
        faces = kBoxFaces;
        faceCount = 6;
    }

    // 2. Just in front of the near plane.
    const Vector3f& view = camera.viewDirection;
    const float n = Dot(view, camera.position + view * camera.nearClip);
    // The plane is moved slightly forward by an amount that grows with the light's range and with
    // the plane's own offset, so that it stays above float rounding at any scale. With range 10
    // and n 0.3 the shift is about 0.001. It keeps vertices on the clipped edge away from a w of
    // zero.
    const Plane nearPlane(view, -n - 1e-4f * (range + std::fabs(n)));

    // 3. Projected, the extremes clamped to the clip square. A volume wholly in front of the plane loses
    // nothing to the clipping: its faces' vertices are its corners, projected as the clipping would.
    MinMaxBox box;
    bool inFront = true;
    // A corner exactly on the plane counts as in front. One corner behind it is enough to send the
    // whole volume through polygon clipping.
    for (int i = 0; i < cornerCount; ++i)
        inFront = inFront && !(nearPlane.GetDistanceToPoint(corners[i]) < 0.0f);
    if (inFront)
    {
        const Matrix4x4f& m = camera.worldToClip;
        for (int i = 0; i < cornerCount; ++i)
        {
            const Vector3f& p = corners[i];
            const float w = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);
            // A w this close to zero cannot be divided by, so the corner is placed at the centre
            // of the clip square instead.
            const Vector3f projected = std::fabs(w) <= 1e-7f ? Vector3f(0.0f, 0.0f, 0.0f) : m.MultiplyPoint3(p) / w;
            box.m_Min = Min(box.m_Min, projected);
            box.m_Max = Max(box.m_Max, projected);
        }
        // Only x and y are clamped, because the depth range plays no part in the rectangle.
        box.m_Min.x = std::max(box.m_Min.x, -1.0f);
        box.m_Min.y = std::max(box.m_Min.y, -1.0f);
        box.m_Max.x = std::min(box.m_Max.x, 1.0f);
        box.m_Max.y = std::min(box.m_Max.y, 1.0f);
    }
    else
    {
        // Room for the larger case, six quads of four vertices. The pyramid needs 16: one quad and
        // four triangles.
        Vector3f vertices[24];
        uint8_t counts[6];
        int v = 0;
        for (int f = 0; f < faceCount; ++f)
        {
            const int size = faces[f][3] < 0 ? 3 : 4;
            for (int k = 0; k < size; ++k)
                vertices[v++] = corners[faces[f][k]];
            counts[f] = uint8_t(size);
        }
        // A corner behind the camera has a negative w and would project to the mirrored side, so
        // the faces are cut at the near plane before their projected extremes are taken.
        CalculatePolygonsScreenRect(vertices, counts, faceCount, nearPlane, camera.worldToClip, box);
    }
    const float minX = box.m_Min.x, minY = box.m_Min.y, maxX = box.m_Max.x, maxY = box.m_Max.y;

    // 4. Viewport fractions.
    rect.x = (minX + 1.0f) * 0.5f;
    rect.y = (minY + 1.0f) * 0.5f;
    // The clip square is 2 wide, hence the half. Extremes of -0.5 and 0.5 give x 0.25 and width
    // 0.5.
    rect.width = (maxX - minX) * 0.5f;
    rect.height = (maxY - minY) * 0.5f;
    return minX < maxX || minY < maxY;
}

// Active lights -----------------------------------------------------------------------------------------

void FillLocalActiveLight(ActiveLight& out, Light& light, const Vector3f& centre, float radius, bool visible,
                          const Rectf& rect, float fade, const LightCullingCamera& camera, bool shadowsPossible)
{
    // 1. The light's values.
    out.light = &light;
    // Filled in later by SelectPerObjectLights, once the list it points into has been reserved.
    out.shadowedLight = nullptr;
    out.visibleOnScreen = visible;
    // Set from the group the record is filed in and not touched again. The steps below may clear
    // visibleOnScreen, so a record can have both flags false while it still sits in an on-screen
    // group.
    out.offScreen = !visible;
    out.screenRect = rect;
    out.fade = fade;
    out.lightmapMode = GetActiveLightLightmapMode(light);
    out.cullingMask = light.GetCullingMask();
    out.hasCookie = light.HasCookie();
    out.renderMode = light.GetRenderMode();
    out.type = light.GetType();

    // 2. Depth of the sphere.
    const float depth = DepthOf(camera, centre);
    // Negative when the sphere reaches behind the camera, which then passes the shadow distance
    // test below.
    float nearest = depth - radius;

    if (light.GetType() == kLightSpot)
    {
        // 4. The pyramid's depth range and box.
        Vector3f p[5];
        GetSpotLightPyramid(LightToWorld(light), p, light.GetRange(), light.GetCotanHalfSpotAngle());
        float least = std::numeric_limits<float>::infinity();
        float greatest = -std::numeric_limits<float>::infinity();
        MinMaxBox box;
        for (const Vector3f& point : p)
        {
            const float d = DepthOf(camera, point);
            least = std::min(least, d);
            greatest = std::max(greatest, d);
            box.m_Min = Min(box.m_Min, point);
            box.m_Max = Max(box.m_Max, point);
        }
        // The 0.1 percent margins here and for the far plane lean towards reporting an
        // intersection: a near distance of 0.3 is tested as 0.3003 and a far distance of 1000 as
        // 999.
        out.intersectsNear = camera.nearClip * 1.001f >= least;
        out.intersectsFar = camera.farClip * 0.999f <= greatest;
        // The sphere and the pyramid each give a lower limit for the light's depth, and the larger
        // is the tighter one. For a spot light pointing away from the camera the pyramid starts at
        // the apex, while the sphere reaches back towards the viewer.
        nearest = std::max(nearest, least);
        // The whole pyramid lies past the far plane. The record is kept but hidden, because
        // dropping it here would upset the caller's group counts.
        if (camera.farClip < nearest)
        {
            out.visibleOnScreen = false;
            out.screenRect = Rectf();
        }
        out.bounds = AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
    }
    else
    {
        // 3. A point light's box.
        out.bounds = AABB(centre, Vector3f(radius, radius, radius));
        // The factor widens the depth range of the sphere, so both flags switch on before the
        // sphere itself reaches a plane. At depth 10 with radius 5 the near test uses 3.65 instead
        // of 5.
        out.intersectsNear = camera.nearClip * 1.001f >= depth - 1.27f * radius;
        out.intersectsFar = camera.farClip * 0.999f <= depth + 1.27f * radius;
    }

    // 5. Shadows this frame: within the shadow distance when shadows are possible at all.
    out.castsShadowsThisFrame = nearest < camera.shadowDistance && shadowsPossible;

    // 6. A light baked into the lightmaps lights in real time only where it casts shadows.
    if (out.lightmapMode == kLightmappingAuto && !out.castsShadowsThisFrame)
    {
        // This depends on the shadow flag decided just above. The record keeps its place in the
        // array, and the node search can still return it, since that search does not look at
        // visibleOnScreen.
        out.visibleOnScreen = false;
        out.screenRect = Rectf();
    }
}

// Rebuilds the records from nothing for one camera. Directional lights must come first, because
// the node search treats every index from numDirLights on as a local light, and off-screen lights
// must come last, because the shadow step stops before them.
void CullLights(const SceneCullingParameters& parameters, const LightCullingCamera& camera,
                ActiveLights& activeLights)
{
    // Cleared before the manager is checked, so a missing manager leaves an empty result and not
    // the previous camera's lights.
    activeLights.Clear();
    LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return;

    // 1. Shadows are possible when the shadow distance reaches past the near plane.
    const bool shadowsPossible = camera.shadowDistance > camera.nearClip;

    // 2-3. Candidates: directional lights and the spheres of local lights, in list order.
    DynamicArray<Light*> directional(kMemTempAlloc);
    DynamicArray<LocalLight> local(kMemTempAlloc);
    const size_t candidates = manager->GetLightCount();
    directional.reserve(candidates);
    local.reserve(candidates);
    for (Light* light = manager->GetFirstLight(); light != nullptr; light = manager->GetNextLight(*light))
    {
        const int type = light->GetType();
        if (type == kLightArea)
            continue;
        if (light->GetActuallyLightmapped() && light->GetLightmappingMode() == kLightmappingBakedOnly)
            continue;
        // A coarse test that asks whether the camera and the light share any layer at all. The
        // node search tests the node's own layer later.
        if ((camera.cullingMask & light->GetCullingMask()) == 0)
            continue;
        // Written so that a NaN intensity is too dim.
        if (!(light->GetIntensity() >= 0.01f))
            continue;
        if (!light->IsValidToRender())
            continue;
        if (type == kLightDirectional)
            directional.push_back(light);
        else if (type == kLightSpot || type == kLightPoint)
        {
            float radius = light->GetRange();
            // The sphere is centred on the apex and has to reach the rim of the cone's base, which
            // is range divided by the cosine of the half angle away. Range 10 with a half angle of
            // 60 degrees gives a radius of 20.
            if (type == kLightSpot)
                radius *= light->GetInvCosHalfSpotAngle();
            local.push_back(LocalLight{light, light->GetWorldPosition(), radius, 1.0f});
        }
        else
            ErrorStringObject("Unsupported light type", light->GetInstanceID());
    }

    // 4. Visible, off-screen (within twice the radius outside the planes) or dropped.
    DynamicArray<int> visible(kMemTempAlloc);
    DynamicArray<int> offScreen(kMemTempAlloc);
    visible.reserve(local.size());
    offScreen.reserve(local.size() * 2);
    for (size_t i = 0; i < local.size(); ++i)
    {
        LocalLight& candidate = local[i];
        // Compared with the radius, this distance sorts the candidates. For radius 10, a distance
        // of 5 is visible, 15 is off screen and 20 is dropped. A NaN distance fails both tests and
        // drops the light.
        const float g = DistanceOutsidePlanes(candidate.centre, parameters.planes, parameters.planeCount);
        const float r = candidate.radius;
        if (r > g)
            visible.push_back(int(i));
        else if (g < 2.0f * r)
        {
            // Runs from 1 at one radius outside the planes towards 0 at two: radius 10 and
            // distance 15 give 0.5. Reaching this branch needs r <= g < 2r, which implies a
            // positive radius, so the division is never by zero.
            candidate.fade = 1.0f - (g - r) / r;
            offScreen.push_back(int(i));
        }
    }

    // 5. The occlusion data's opinion of the visible lights.
    const CullResults* results = parameters.cullResults;
    if (parameters.useOcclusionForLights != 0 && parameters.occlusionQuery != nullptr && results != nullptr &&
        results->output.occlusionVisibility != nullptr && !visible.empty())
    {
        const occlusion::Buffer& buffer = results->output.occlusionVisibility->buffer;
        // Compacts the list in place. The write position never passes the read position, so no
        // index is overwritten before it has been read.
        int kept = 0;
        for (int index : visible)
        {
            const LocalLight& candidate = local[size_t(index)];
            const Vector3f& c = candidate.centre;
            const float r = candidate.radius;
            const float boxMin[3] = {c.x - r, c.y - r, c.z - r};
            const float boxMax[3] = {c.x + r, c.y + r, c.z + r};
            if (buffer.IsBoxVisible(boxMin, boxMax))
                visible[size_t(kept++)] = index;
        }
        // A light rejected by the occlusion data is dropped altogether; it is not moved to the
        // off-screen list and gets no record.
        visible.resize(size_t(kept));
        DynamicArray<occlusion::Sphere> spheres(kMemTempAlloc);
        // Covers every local light, not just the visible ones, because the indices in the list
        // refer to positions in local.
        spheres.resize_uninitialized(local.size());
        for (size_t i = 0; i < local.size(); ++i)
        {
            spheres[i].centre[0] = local[i].centre.x;
            spheres[i].centre[1] = local[i].centre.y;
            spheres[i].centre[2] = local[i].centre.z;
            spheres[i].radius = local[i].radius;
        }
        // The index list works directly on the storage of visible, and the query shortens it
        // there. Nothing may be appended to visible until the count has been read back and
        // applied.
        occlusion::IndexList list(visible.data(), int(visible.size()));
        list.SetCount(int(visible.size()));
        parameters.occlusionQuery->QuerySphereVisibility(buffer, spheres.data(), int(spheres.size()), list);
        visible.resize(size_t(list.GetCount()));
    }

    // 6. Room for every record.
    activeLights.lights.reserve(directional.size() + visible.size() + offScreen.size());

    // 7. The main light: the first of the largest importance above 0.
    int mainIndex = -1;
    // Starting at 0 with a strict comparison leaves out lights of importance 0 and gives a tie to
    // the light that comes first in the list. When no light exceeds 0 the index stays -1 and there
    // is no main light.
    float best = 0.0f;
    for (size_t i = 0; i < directional.size(); ++i)
    {
        const float importance = DirectionalImportance(*directional[i]);
        if (importance > best)
        {
            best = importance;
            mainIndex = int(i);
        }
    }

    // 8. Directional records, the main light first.
    auto appendDirectional = [&](Light& light) {
        ActiveLight& out = activeLights.lights.push_back();
        // Gives every field its default first, since the lines below do not set them all, for
        // instance the near and far intersection flags.
        out = ActiveLight();
        out.light = &light;
        // Directional lights skip the shadow distance test of the local lights. Whether they
        // really cast is settled in SelectPerObjectLights from their own shadow setting and the
        // quality level.
        out.castsShadowsThisFrame = true;
        out.visibleOnScreen = true;
        out.lightmapMode = GetActiveLightLightmapMode(light);
        out.cullingMask = light.GetCullingMask();
        const float inf = std::numeric_limits<float>::infinity();
        // The infinite extents make the box overlap any finite one.
        out.bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(inf, inf, inf));
        out.screenRect = Rectf{0.0f, 0.0f, 1.0f, 1.0f};
        out.hasCookie = light.HasCookie();
        out.renderMode = light.GetRenderMode();
        out.type = light.GetType();
        out.offScreen = false;
        out.fade = 1.0f;
    };
    // When this is true the main light is record 0, which is why it is appended ahead of the loop
    // and skipped inside it.
    activeLights.hasMainLight = mainIndex >= 0;
    if (mainIndex >= 0)
        appendDirectional(*directional[size_t(mainIndex)]);
    for (size_t i = 0; i < directional.size(); ++i)
        if (int(i) != mainIndex)
            appendDirectional(*directional[i]);
    // Taken before any local light is appended; this count is the index of the first local record.
    activeLights.numDirLights = activeLights.lights.size();

    // 9. Visible local lights, spot lights first; an empty rectangle sends the light off screen.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Two passes over the same list keep each type contiguous, so that a group can be
        // described by a count alone.
        const int type = pass == 0 ? kLightSpot : kLightPoint;
        const size_t before = activeLights.lights.size();
        for (int index : visible)
        {
            LocalLight& candidate = local[size_t(index)];
            if (candidate.light->GetType() != type)
                continue;
            Rectf rect;
            if (!ComputeLightScreenRect(*candidate.light, camera, rect))
            {
                candidate.fade = 1.0f;
                // The light only changes group, so the room reserved for the records still
                // suffices. The next step has to run after this one to pick it up.
                offScreen.push_back(index);
                continue;
            }
            if (rect.width > 1e-5f && rect.height > 1e-5f)
            {
                ActiveLight& out = activeLights.lights.push_back();
                out = ActiveLight();
                FillLocalActiveLight(out, *candidate.light, candidate.centre, candidate.radius, true, rect, 1.0f,
                                     camera, shadowsPossible);
            }
        }
        (pass == 0 ? activeLights.numSpotLights : activeLights.numPointLights) = activeLights.lights.size() - before;
    }

    // 10. Off-screen local lights, spot lights first.
    for (int pass = 0; pass < 2; ++pass)
    {
        // The off-screen list now also holds the lights that the rectangle test moved there.
        const int type = pass == 0 ? kLightSpot : kLightPoint;
        const size_t before = activeLights.lights.size();
        for (int index : offScreen)
        {
            const LocalLight& candidate = local[size_t(index)];
            if (candidate.light->GetType() != type)
                continue;
            ActiveLight& out = activeLights.lights.push_back();
            out = ActiveLight();
            FillLocalActiveLight(out, *candidate.light, candidate.centre, candidate.radius, false, Rectf(),
                                 candidate.fade, camera, shadowsPossible);
        }
        (pass == 0 ? activeLights.numOffScreenSpotLights : activeLights.numOffScreenPointLights) =
            activeLights.lights.size() - before;
    }
}

// Per-object lights -------------------------------------------------------------------------------------

void FindNodeLights(const ActiveLights& activeLights, const VisibleNode& node, int rendererType, uint32_t layerMask,
                    bool excludeAutoLights, bool dualLightmaps, DynamicArray<int>& out)
{
    // The scalar form of the search, and the one NodeLightFinder::Find falls back to without SSE.
    // The SSE path repeats the same tests, so a change to one must be made in the other or the two
    // would select different lights.
    const ActiveLight* lights = activeLights.lights.data();
    const size_t directionalCount = size_t(activeLights.numDirLights);
    const size_t total = activeLights.lights.size();

    // 1. Directional lights.
    for (size_t k = 0; k < directionalCount && k < total; ++k)
    {
        const ActiveLight& light = lights[k];
        // A light is left out for its mode only when three things hold together: the caller
        // excludes Auto lights, this light is Auto and dual lightmaps are off.
        if ((!excludeAutoLights || light.lightmapMode != kLightmappingAuto || dualLightmaps) &&
            (light.cullingMask & layerMask) != 0)
            out.push_back(int(k));
    }

    // 2. Local lights, in their group order. The node's values are copied first: appending to out could
    // otherwise make every test read them again.
    const AABB worldBounds = node.worldAABB;
    const AABB localBounds = node.localAABB;
    const Vector3f nodePosition = node.worldMatrix.GetPosition();
    const Vector3f axisX = node.worldMatrix.GetAxisX();
    const Vector3f axisY = node.worldMatrix.GetAxisY();
    const Vector3f axisZ = node.worldMatrix.GetAxisZ();
    const float invScale = node.invScale;
    // The matrix axes carry the node's scale s, so a dot product with one yields s squared times
    // the local coordinate, and this factor takes it out again. At scale 2 a light 6 units along x
    // gives 12, times 0.25 is 3. It assumes one scale for all axes.
    const float scaleSquared = invScale * invScale;
    const bool dropAutoLights = excludeAutoLights && !dualLightmaps;
    for (size_t k = directionalCount; k < total; ++k)
    {
        const ActiveLight& light = lights[k];
        if (dropAutoLights && light.lightmapMode == kLightmappingAuto)
            continue;
        if ((light.cullingMask & layerMask) == 0)
            continue;
        // The cheap world box test comes first, so that the matrix work for spot lights and the
        // sphere test run only for lights that are near the node.
        if (!BoxesOverlap(light.bounds, worldBounds))
            continue;
        // What follows refines the box test. For a sprite a point light gets no further test and
        // is accepted on the boxes alone.
        if (light.type == kLightSpot)
        {
            if (!SpotLightTouchesNode(*light.light, node.worldMatrix, localBounds))
                continue;
        }
        else if (rendererType != kRendererSprite)
        {
            // A point light's box is its sphere's: centre the light's position, extents its range.
            const Vector3f offset = light.bounds.m_Center - nodePosition;
            const Vector3f centre(Dot(offset, axisX) * scaleSquared, Dot(offset, axisY) * scaleSquared,
                                  Dot(offset, axisZ) * scaleSquared);
            const float radius = light.bounds.m_Extent.x * invScale;
            // Written as a negated comparison so that a NaN rejects the light.
            if (!(SqrDistanceToBox(centre, localBounds) <= radius * radius))
                continue;
        }
        out.push_back(int(k));
    }
}

// Must run again after the records change and before Find, since the groups are copies of them.
// The pointer is kept as well, so activeLights has to stay alive and in place while Find is in
// use.
void NodeLightFinder::Prepare(const ActiveLights& activeLights)
{
    m_Lights = &activeLights;
    const size_t first = size_t(activeLights.numDirLights);
    const size_t total = activeLights.lights.size();
    m_LocalCount = first < total ? total - first : 0;
    // Rounds up to whole groups of four: five local lights take two groups.
    m_Groups.resize((m_LocalCount + 3) / 4);
    for (size_t g = 0; g < m_Groups.size(); ++g)
    {
        LightGroup& group = m_Groups[g];
        // One bit per lane in each mask: lanes marks the filled lanes, spots the spot lights and
        // autos the Auto lights. With six local lights the second group has lanes 0 and 1 set.
        group.lanes = group.spots = group.autos = 0;
        for (size_t lane = 0; lane < 4; ++lane)
        {
            const size_t k = g * 4 + lane;
            // Lanes past the last light hold zeros and are never asked for.
            const ActiveLight* light = k < m_LocalCount ? &activeLights.lights[first + k] : nullptr;
            const AABB bounds = light != nullptr ? light->bounds : AABB();
            group.centreX[lane] = bounds.m_Center.x;
            group.centreY[lane] = bounds.m_Center.y;
            group.centreZ[lane] = bounds.m_Center.z;
            group.extentX[lane] = bounds.m_Extent.x;
            group.extentY[lane] = bounds.m_Extent.y;
            group.extentZ[lane] = bounds.m_Extent.z;
            group.cullingMasks[lane] = light != nullptr ? light->cullingMask : 0u;
            if (light == nullptr)
                continue;
            group.lanes |= 1 << lane;
            group.spots |= (light->type == kLightSpot ? 1 : 0) << lane;
            group.autos |= (light->lightmapMode == kLightmappingAuto ? 1 : 0) << lane;
        }
    }
}

void NodeLightFinder::Find(const VisibleNode& node, int rendererType, uint32_t layerMask, bool excludeAutoLights,
                           bool dualLightmaps, DynamicArray<int>& out) const
{
#if KAVRA_SIMD_SSE
    // Prepare must have been called before; the finder reads the records through this pointer.
    const ActiveLights& activeLights = *m_Lights;
    const ActiveLight* lights = activeLights.lights.data();
    const size_t directionalCount = size_t(activeLights.numDirLights);
    const size_t total = activeLights.lights.size();

    // 1. Directional lights.
    for (size_t k = 0; k < directionalCount && k < total; ++k)
    {
        const ActiveLight& light = lights[k];
        if ((!excludeAutoLights || light.lightmapMode != kLightmappingAuto || dualLightmaps) &&
            (light.cullingMask & layerMask) != 0)
            out.push_back(int(k));
    }

    // 2. Local lights four at a time: each lane computes what FindNodeLights computes for its light, with the
    // same operations in the same order, so the answers are the same to the bit.
    if (m_LocalCount == 0)
        return;
    // Room for every light first; the indices are then written without a check each.
    const size_t start = out.size();
    // Find appends to the same array for node after node. Growing at least twofold avoids a
    // reallocation at almost every node, which reserving the exact need would cause.
    if (out.capacity() < start + total)
        out.reserve(std::max(out.capacity() * 2, start + total));
    // Exposes an uninitialised tail large enough for every light. It has to be cut back to the
    // real count at the end, and nothing may read it before then.
    out.resize_uninitialized(start + total);
    int* found = out.data() + start;
    size_t foundCount = 0;
    const __m128i layer = _mm_set1_epi32(int(layerMask));
    const __m128i zeroBits = _mm_setzero_si128();
    // Negative zero has just the sign bit set, so and-not with it clears the sign and gives the
    // absolute value in all four lanes.
    const __m128 signMask = _mm_set1_ps(-0.0f);
    const __m128 zero = _mm_setzero_ps();
    const __m128 worldCentreX = _mm_set1_ps(node.worldAABB.m_Center.x);
    const __m128 worldCentreY = _mm_set1_ps(node.worldAABB.m_Center.y);
    const __m128 worldCentreZ = _mm_set1_ps(node.worldAABB.m_Center.z);
    const __m128 worldExtentX = _mm_set1_ps(node.worldAABB.m_Extent.x);
    const __m128 worldExtentY = _mm_set1_ps(node.worldAABB.m_Extent.y);
    const __m128 worldExtentZ = _mm_set1_ps(node.worldAABB.m_Extent.z);
    const Vector3f nodePosition = node.worldMatrix.GetPosition();
    const Vector3f axisX = node.worldMatrix.GetAxisX();
    const Vector3f axisY = node.worldMatrix.GetAxisY();
    const Vector3f axisZ = node.worldMatrix.GetAxisZ();
    const float invScale = node.invScale;
    const __m128 scaleSquared = _mm_set1_ps(invScale * invScale);
    const __m128 inverseScale = _mm_set1_ps(invScale);
    const AABB localBounds = node.localAABB;
    const __m128 localCentreX = _mm_set1_ps(localBounds.m_Center.x);
    const __m128 localCentreY = _mm_set1_ps(localBounds.m_Center.y);
    const __m128 localCentreZ = _mm_set1_ps(localBounds.m_Center.z);
    const __m128 localExtentX = _mm_set1_ps(localBounds.m_Extent.x);
    const __m128 localExtentY = _mm_set1_ps(localBounds.m_Extent.y);
    const __m128 localExtentZ = _mm_set1_ps(localBounds.m_Extent.z);
    const bool dropAutoLights = excludeAutoLights && !dualLightmaps;
    const bool sprite = rendererType == kRendererSprite;
    for (size_t g = 0; g < m_Groups.size(); ++g)
    {
        const size_t base = g * 4;
        const LightGroup& group = m_Groups[g];
        // The aligned loads here and below need the group's arrays on 16-byte boundaries.
        const __m128i masked =
            _mm_and_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(group.cullingMasks)), layer);
        // Sets a bit for each lane whose culling mask shares nothing with the node's layer; the
        // next line inverts it.
        const int outsideLayer = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(masked, zeroBits)));
        const int eligible = group.lanes & ~outsideLayer & ~(dropAutoLights ? group.autos : 0);
        const int spots = group.spots;
        if (eligible == 0)
            continue;
        const __m128 centreX = _mm_load_ps(group.centreX);
        const __m128 centreY = _mm_load_ps(group.centreY);
        const __m128 centreZ = _mm_load_ps(group.centreZ);
        const __m128 extentX = _mm_load_ps(group.extentX);

        // Strict overlap of the light's box with the node's world box.
        const __m128 overlapX = _mm_cmplt_ps(_mm_andnot_ps(signMask, _mm_sub_ps(centreX, worldCentreX)),
                                             _mm_add_ps(extentX, worldExtentX));
        const __m128 overlapY = _mm_cmplt_ps(_mm_andnot_ps(signMask, _mm_sub_ps(centreY, worldCentreY)),
                                             _mm_add_ps(_mm_load_ps(group.extentY), worldExtentY));
        const __m128 overlapZ = _mm_cmplt_ps(_mm_andnot_ps(signMask, _mm_sub_ps(centreZ, worldCentreZ)),
                                             _mm_add_ps(_mm_load_ps(group.extentZ), worldExtentZ));
        // An ordered comparison with a NaN is false, so a NaN lane drops out here just as in
        // BoxesOverlap.
        const int candidates = eligible & _mm_movemask_ps(_mm_and_ps(_mm_and_ps(overlapX, overlapY), overlapZ));
        if (candidates == 0)
            continue;

        // Starts with the point lights that passed the box test. Spot lights are left out and
        // added lane by lane further down, after their own frustum test.
        int accepted = candidates & ~spots;
        if (!sprite && accepted != 0)
        {
            // The point light's sphere in the node's local space against the node's local box.
            const __m128 offsetX = _mm_sub_ps(centreX, _mm_set1_ps(nodePosition.x));
            const __m128 offsetY = _mm_sub_ps(centreY, _mm_set1_ps(nodePosition.y));
            const __m128 offsetZ = _mm_sub_ps(centreZ, _mm_set1_ps(nodePosition.z));
            auto dot = [&](const Vector3f& axis) {
                return _mm_add_ps(_mm_add_ps(_mm_mul_ps(offsetX, _mm_set1_ps(axis.x)),
                                             _mm_mul_ps(offsetY, _mm_set1_ps(axis.y))),
                                  _mm_mul_ps(offsetZ, _mm_set1_ps(axis.z)));
            };
            const __m128 x = _mm_mul_ps(dot(axisX), scaleSquared);
            const __m128 y = _mm_mul_ps(dot(axisY), scaleSquared);
            const __m128 z = _mm_mul_ps(dot(axisZ), scaleSquared);
            const __m128 radius = _mm_mul_ps(extentX, inverseScale);
            // max(v, 0) as std::max gives it: v unless v < 0 (a NaN stays).
            const __m128 dx = _mm_max_ps(
                zero, _mm_sub_ps(_mm_andnot_ps(signMask, _mm_sub_ps(x, localCentreX)), localExtentX));
            // The order of the operands matters: the instruction returns its second operand when
            // either one is NaN, so zero has to come first. The NaN then reaches the distance and
            // fails the comparison below, as it does in the scalar form.
            const __m128 dy = _mm_max_ps(
                zero, _mm_sub_ps(_mm_andnot_ps(signMask, _mm_sub_ps(y, localCentreY)), localExtentY));
            const __m128 dz = _mm_max_ps(
                zero, _mm_sub_ps(_mm_andnot_ps(signMask, _mm_sub_ps(z, localCentreZ)), localExtentZ));
            const __m128 distance =
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
            // Narrows the mask; all lanes were computed, but lanes that were not candidates stay
            // cleared.
            accepted &= _mm_movemask_ps(_mm_cmple_ps(distance, _mm_mul_ps(radius, radius)));
        }
        // Visits the set bits from the lowest up, clearing one each time. A mask of binary 1010
        // gives lane 1, then 1000 gives lane 3.
        for (int spotLanes = candidates & spots; spotLanes != 0; spotLanes &= spotLanes - 1)
        {
            const int lane = __builtin_ctz(unsigned(spotLanes));
            if (SpotLightTouchesNode(*lights[directionalCount + base + size_t(lane)].light, node.worldMatrix,
                                     localBounds))
                accepted |= 1 << lane;
        }
        // Written only after the spot lanes have been merged in, so the indices of a group come
        // out in ascending order, the same order FindNodeLights gives.
        for (; accepted != 0; accepted &= accepted - 1)
            found[foundCount++] = int(directionalCount + base + size_t(__builtin_ctz(unsigned(accepted))));
    }
    // Cuts off the unused part of the tail, leaving the earlier contents, the directional lights
    // and the local lights found.
    out.resize_uninitialized(start + foundCount);
#else
    FindNodeLights(*m_Lights, node, rendererType, layerMask, excludeAutoLights, dualLightmaps, out);
#endif
}

// The steps depend on each other: the node search needs the finished records and the nodes'
// current transforms, and the shadow step needs the group counts.
void SelectPerObjectLights(const LightCullingCamera& camera, CullResults& results)
{
    const SceneCullingParameters& parameters = results.sceneCullParameters;
    ActiveLights& activeLights = results.activeLights;

    // 1. The camera's lights.
    CullLights(parameters, camera, activeLights);

    // 2. Fresh transform data.
    for (VisibleNode& node : results.nodes)
        if (node.renderer != nullptr)
            node.SetTransformInfo(node.renderer->GetTransformInfo());

    // 3. Every node's lights.
    results.objectLightIndices.clear();
    // With per-object culling off both arrays stay empty, so there is not even a closing offset to
    // read.
    results.objectLightOffsets.clear();
    if (parameters.cullPerObjectLights != 0)
    {
        const size_t nodeCount = results.nodes.size();
        results.objectLightIndices.reserve(nodeCount * 3);
        // One more entry than there are nodes. Node i owns the indices from offset i up to offset
        // i + 1, so nodes with 2, 0 and 3 lights give the offsets 0, 2, 2, 5.
        results.objectLightOffsets.resize_uninitialized(nodeCount + 1);
        const int lightmapsMode = GetLightmapsMode();
        const bool dualLightmaps = lightmapsMode == 1;
        const bool probesUsable = AreLightProbesUsable();
        // Kept between cullings so that its storage is reused.
        static thread_local NodeLightFinder s_Finder;
        // Needed on every call, because the finder outlives it and would otherwise still hold the
        // previous culling's lights.
        s_Finder.Prepare(activeLights);
        for (size_t i = 0; i < nodeCount; ++i)
        {
            const VisibleNode& node = results.nodes[i];
            // Written before the skip below, so a node without a renderer or without forward
            // lighting gets an empty range instead of an uninitialised offset.
            results.objectLightOffsets[i] = int(results.objectLightIndices.size());
            BaseRenderer* renderer = node.renderer;
            // Under the light pre-pass only renderers drawn with forward lighting take per-object lights.
            if (renderer == nullptr || (parameters.renderingPath == 2 && !renderer->GetNeedsForwardLighting()))
                continue;
            const int rendererType = renderer->GetRendererType();
            const bool usesProbes = rendererType != kRendererIntermediate && renderer->GetUseLightProbes() && probesUsable;
            // Two kinds of renderer ask to leave out Auto lights: lightmapped ones, and ones lit
            // by usable light probes when the lightmaps mode is not 1 and the rendering path is
            // not 0. For the first kind the finder still lets them through under dual lightmaps.
            const bool excludeAutoLights =
                renderer->IsLightmapped() || (lightmapsMode != 1 && usesProbes && parameters.renderingPath != 0);
            const uint32_t layerMask = 1u << (uint32_t(renderer->GetLayer()) & 31u);
            s_Finder.Find(node, rendererType, layerMask, excludeAutoLights, dualLightmaps, results.objectLightIndices);
        }
        // Closes the range of the last node.
        results.objectLightOffsets[nodeCount] = int(results.objectLightIndices.size());
    }

    // 4. Shadow-casting lights; the list is reserved first so the records' pointers into it stay valid.
    results.shadowedLights.clear();
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Missing settings or an empty list of levels count as shadows off, and both are checked
    // before the current level is read.
    const bool qualityShadows =
        quality != nullptr && !quality->m_QualitySettings.empty() && quality->GetCurrent().shadows != 0;
    // The on-screen groups come first in the array, so this sum is both the index where the
    // off-screen lights begin and an upper limit for the length of the list.
    const size_t shadowCandidates = size_t(activeLights.numDirLights + activeLights.numSpotLights +
                                           activeLights.numPointLights);
    if (qualityShadows)
        results.shadowedLights.reserve(shadowCandidates);
    // Goes over every record even when shadows are off, so that each one's pointer is reset.
    for (size_t k = 0; k < activeLights.lights.size(); ++k)
    {
        ActiveLight& light = activeLights.lights[k];
        light.shadowedLight = nullptr;
        if (!qualityShadows || k >= shadowCandidates)
            continue;
        if (light.visibleOnScreen && light.castsShadowsThisFrame && light.light->GetShadows() != kLightShadowsNone)
        {
            // Each record is added at most once, so the reserved room is never exceeded. Growing
            // or clearing the list afterwards would leave the records with dangling pointers.
            results.shadowedLights.push_back(int(k));
            light.shadowedLight = &results.shadowedLights.back();
        }
    }
}

// The entry point the culling hooks call. Without a camera it returns at once and leaves the
// results as they were, without clearing them.
void CullPerObjectLights(CullResults& results)
{
    Camera* camera = results.sceneCullParameters.camera;
    if (camera == nullptr)
        return;
    // A snapshot of the camera's values, so the steps that follow do not depend on the camera
    // object itself.
    LightCullingCamera cullingCamera;
    GetLightCullingCamera(*camera, cullingCamera);
    SelectPerObjectLights(cullingCamera, results);
}
