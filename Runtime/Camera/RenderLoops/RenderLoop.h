#pragma once

// The per-camera render loop: every visible node of a culled camera becomes one RenderObject per material
// slot of its renderer, split at render queue 2500 into an opaque and a transparent list. The opaque list
// is drawn with the camera's rendering path, then the skybox, the image filters that act after opaque
// geometry, and the transparent list. The lists keep their capacity from frame to frame. Each camera owns
// one loop from construction to destruction. Main thread only.

#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class Camera;
class GfxDevice;
class RenderTexture;
class Shader;
struct CullResults;
struct ShadowCullData;
namespace Kavra
{
class Material;
}

// One drawable material slot of a visible renderer.
struct RenderObject
{
    // The built-in default material for an empty slot.
    Kavra::Material* material;
    // The effective render queue.
    int16_t queue;
    uint16_t subsetIndex;
    // -1: the shader's own choice for the rendering path; else the replacement shader's sub-shader that
    // matched the replacement tag.
    int16_t subShaderIndex;
    uint16_t materialIndex;
    // The renderer's lightmap byte (255: none).
    uint16_t lightmapIndex;
    uint16_t distanceSortingOrder;
    // 0: not statically batched.
    int32_t staticBatchIndex;
    // Grows towards the camera: the view depth, or minus the squared distance, minus the depth bias.
    float sortDistance;
    // The negated camera-space z of the bounds centre.
    float negViewDepth;
    VisibleNode* node;
    // The replacement shader when the render has one, else the material's.
    Shader* shader;
    // Low 16 bits the sorting-layer value, high 16 bits the sorting order (both signed).
    int32_t sortingKey;
};

using RenderObjectList = DynamicArray<RenderObject>;

enum
{
    kRenderQueueOpaqueLast = 2500,
    kRenderQueueOpaqueEnd = 2501,
    kRenderQueueTransparentEnd = 5000,
    kRenderLoopMaxTempTextures = 8
};

enum RenderingPathValue
{
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
};

class RenderLoop
{
public:
    explicit RenderLoop(Camera& ownerCamera);
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    // One camera's render: prepare, build the queues, the opaque list with the path's loop, the skybox,
    // the after-opaque image filters, the transparent list, the depth textures of the transparent list.
    // renderingPath: 0 vertex-lit, 1 forward, 2 light pre-pass.
    void Render(int renderingPath, CullResults& results, bool skip);
    // Every queued temporary texture back to the pool.
    void ReleaseTempTextures();
    // Appends to the temporary textures (at most 8; more are returned to the pool at once).
    void QueueTempTexture(RenderTexture* texture);
    // The image filters of the camera after opaque objects (afterOpaqueOnly) or after everything. A
    // camera that draws straight into the back buffer first grabs its pixels into the filters' source.
    // After the after-opaque filters the camera draws on into their result.
    void RenderImageFilters(RenderTexture* target, bool afterOpaqueOnly);
    ImageFilters& GetImageFilters() { return imageFilters; }

    // Step 2 and 3 of Render on their own (also the queue tests' and the benchmark's entry).
    void Prepare(CullResults& results, bool skip);
    void BuildQueues();

    Camera& camera;
    CullResults* cullResults = nullptr;
    ShadowCullData* shadowCullData = nullptr;
    Matrix4x4f worldToCamera;
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
    bool sortByViewDepth = false;
    bool skipCameraRenderables = false;
    int queueRangeFirst = 0;
    int queueRangeEnd = kRenderQueueOpaqueEnd;
    RenderObjectList opaqueObjects;
    RenderObjectList transparentObjects;
    RenderTexture* tempTextures[kRenderLoopMaxTempTextures] = {};
    int tempTextureCount = 0;
    // What the light pre-pass of the current render made (each may be null; all queued in tempTextures):
    // the camera depth texture (a texture of its own when separate, else the normals buffer standing in
    // for the camera target's depth), the depth-normals texture and the main light's shadow texture.
    RenderTexture* prePassDepthTexture = nullptr;
    RenderTexture* prePassDepthNormalsTexture = nullptr;
    RenderTexture* prePassMainShadowTexture = nullptr;
    bool prePassDepthIsSeparate = false;
    // The forward loop's pass entries and chosen sub-shaders of the list it draws: kept with their
    // capacity from list to list, so that a steady scene allocates nothing per frame.
    DynamicArray<uint64_t> forwardPassEntries;
    DynamicArray<int> forwardSubShaders;
    ImageFilters imageFilters;
};

// The device's inverse scale, its object scale value (0, 0, lodFade, invScale), and the global keyword
// "ENABLE_LOD_FADE" on unless lodFade is exactly 0.999.
void SetObjectScaleAndLODFade(GfxDevice& device, float lodFade, float invScale);

// A 64-bit pass entry of the forward and vertex-lit loops: low 32 bits the render object's index in its
// list, high 32 bits the flags.
using PassEntry = uint64_t;
enum : uint32_t
{
    kPassEntryPassMask = 0xFFu,
    kPassEntryLightModeShift = 8,
    kPassEntryFirstPass = 1u << 24,
    kPassEntryMultiPass = 1u << 25,
};
inline PassEntry MakePassEntry(uint32_t objectIndex, uint32_t flags)
{
    return PassEntry(objectIndex) | (PassEntry(flags) << 32);
}
inline uint32_t PassEntryObject(PassEntry entry)
{
    return uint32_t(entry);
}
inline uint32_t PassEntryFlags(PassEntry entry)
{
    return uint32_t(entry >> 32);
}

enum PassSortOrder
{
    kSortForwardOpaque,
    kSortForwardTransparent,
    kSortVertexLitOpaque,
    kSortVertexLitTransparent,
};
// Sorts the pass entries of one list in the order's keys (ties fall through; the object index closes
// every order). Unstable; the result is total.
void SortPassEntries(const RenderObjectList& objects, PassEntry* entries, size_t count, PassSortOrder order);

// What a render path needs that later loops provide: the vertex-lit loop, the light pre-pass loop and the
// camera depth textures. Empty entries draw nothing. Installed at start-up; not owned.
struct RenderLoopPathHooks
{
    // Draws one list of the vertex-lit path (opaque: clears the camera first).
    void (*renderVertexLit)(RenderLoop& loop, RenderObjectList& objects, bool isOpaque);
    // Draws the opaque list of the light pre-pass path; objects it cannot draw go to leftovers.
    void (*renderPrePass)(RenderLoop& loop, RenderObjectList& objects, RenderObjectList& leftovers);
    // Adds the transparent (or leftover) objects to the camera's depth textures.
    void (*renderCameraDepthTextures)(RenderLoop& loop, RenderObjectList& objects);
};
// Null uninstalls. The table is not copied.
void SetRenderLoopPathHooks(const RenderLoopPathHooks* hooks);
const RenderLoopPathHooks* GetRenderLoopPathHooks();

// Draws the manager's camera renderables of a pass's queue range, each exactly once: DrawUpTo before the
// first object of a queue at or above a renderable's key, DrawRemaining after the last object.
class CameraRenderableCursor
{
public:
    CameraRenderableCursor(const RenderLoop& loop, const CullResults& results);
    // Draws the renderables with key < queue not drawn yet; true when any was drawn.
    bool DrawUpTo(int queue);
    void DrawRemaining();

private:
    const CullResults& m_Results;
    int m_End;
    bool m_Skip;
    int m_Next;
};
