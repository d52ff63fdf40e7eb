#pragma once

// What culling reads and writes for one camera: the request the camera builds, the parameters culling
// derives from it, the five visible-index lists, and the results the render loops, the per-object light
// selection and the shadow passes read. Every buffer is taken under the TempAlloc label and freed with
// the results after the camera's render.

#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Lighting/ActiveLights.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class Camera;
class Shader;
struct ShadowCullData;
struct OcclusionVisibility;
namespace occlusion
{
struct Data;
class Query;
} // namespace occlusion

// The node lists culling walks, in order.
enum CullingNodeList
{
    kStaticRenderers = 0,          // the renderer scene's occlusion objects (0 without occlusion data)
    kDynamicRenderers = 1,         // the renderer scene's other renderers
    kSceneIntermediateRenderers = 2,
    kCameraIntermediateRenderers = 3,
    kTerrainRenderers = 4,
    kCullingNodeListCount = 5
};

enum CullingRequestFlags : uint32_t
{
    kCullFlagForceEvenIfCameraIsNotActive = 1,
    kCullFlagOcclusionCull = 2,
    kCullFlagNeedsLighting = 4,
};

struct CullingRequest
{
    Camera* camera = nullptr;
    Shader* replacementShader = nullptr;
    int replacementTagID = 0;
    bool replacementTagSet = false;
    uint32_t flags = 0;
    // Gate states for this culling's occlusion query only (null: the scene's).
    const uint32_t* gateStateOverride = nullptr;
    uint32_t extraQueryFlags = 0;
};

struct LODParameters
{
    Vector3f cameraPosition;
    float fieldOfView = 0.0f;
    float orthoSize = 0.0f;
    int cameraPixelHeight = 0;
    uint8_t isOrthographic = 0;
};

struct CullingNodeArray
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int count = 0;
};

constexpr int kMaxCullingPlanes = 10;

enum LayerCullMode : int
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

struct CullResults;

struct SceneCullingParameters
{
    LODParameters lodParameters;
    Plane planes[kMaxCullingPlanes];
    int planeCount = 0;
    uint32_t cullingMask = 0;
    float layerCullDistances[32] = {};
    int layerCullMode = kLayerCullNone;
    uint8_t isOrthographic = 0;
    Matrix4x4f worldToClip;
    Vector3f position;
    CullingNodeArray nodeLists[kCullingNodeListCount];
    const uint8_t* lodMasks = nullptr;
    int lodMaskCount = 0;
    uint8_t useOcclusion = 0;
    uint8_t useOcclusionForShadowCasters = 0;
    uint8_t useOcclusionForLights = 0;
    uint8_t excludeLightmappedShadowCasters = 0;
    uint8_t cullPerObjectLights = 0;
    uint8_t cullLightsAndShadows = 0;
    int renderingPath = 1;
    // The camera being culled.
    Camera* camera = nullptr;
    CullResults* cullResults = nullptr;
    const occlusion::Data* occlusionData = nullptr;
    const uint32_t* gateStateOverride = nullptr;
    occlusion::Query* occlusionQuery = nullptr;
    uint32_t extraQueryFlags = 0;
};

// Indices into the matching node list.
struct VisibleIndexList
{
    int* indices = nullptr;
    int size = 0;
    int reserved = 0;
};

struct CullingOutput
{
    CullingOutput() = default;
    // Frees the index lists and the occlusion visibility.
    ~CullingOutput();
    CullingOutput(const CullingOutput&) = delete;
    CullingOutput& operator=(const CullingOutput&) = delete;

    // Frees what is held and makes each list room for counts[i] indices (size 0).
    void Allocate(const int counts[kCullingNodeListCount]);
    void Release();

    VisibleIndexList visible[kCullingNodeListCount];
    // The occlusion query's result for this culling (null without occlusion): its object list uses
    // list 0's storage.
    OcclusionVisibility* occlusionVisibility = nullptr;
};

struct CullResults
{
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    CullingOutput output;
    DynamicArray<VisibleNode> nodes;
    // The lights this camera selected (filled by the per-object light selection).
    ActiveLights activeLights;
    // Per-object light data: the visible nodes' light indices and their offsets, and the shadow-casting
    // lights (filled by the per-object light selection).
    DynamicArray<int> objectLightIndices;
    DynamicArray<int> objectLightOffsets;
    DynamicArray<int> shadowedLights;
    SceneCullingParameters sceneCullParameters;
    DynamicArray<uint8_t> lodMasks;
    DynamicArray<float> lodFades;
    // The terrain renderers of list 4.
    DynamicArray<SceneNode> terrainNodes;
    DynamicArray<AABB> terrainBounds;
    ShadowCullData* shadowCullData = nullptr;
    Shader* replacementShader = nullptr;
    int replacementTagID = 0;
    bool replacementTagSet = false;
    uint8_t culled = 0;
};
