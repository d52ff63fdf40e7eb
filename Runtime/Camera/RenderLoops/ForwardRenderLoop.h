#pragma once

// The forward render loop: RenderForward chooses each object's sub-shader and lists its passes (64-bit
// pass entries), sorts them in the forward order and draws them in RenderForwardPasses, batching
// consecutive entries whose draw state is equal. Every object gets a forward light block (its main light,
// additive pixel lights, vertex lights and spherical harmonics); "FORWARDADD" passes are drawn once per
// additive light, scissored to the light's screen rectangle when it is not directional. Shadowed lights
// render their shadow maps before the list is drawn; receivers get the map, its matrix and the shadow
// keywords for the passes of that light. Main thread only.

#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Foundation/Geometry/AABB.h"

class Camera;
class Light;
class RenderTexture;
struct ActiveLight;
struct ForwardLightBlock;

// One additional light that casts shadows onto some receiver of the list.
struct ForwardShadowedLight
{
    const ActiveLight* light = nullptr;
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f worldToShadow;
    MinMaxBox receiverBounds;
};

// The shadow receivers of one opaque list: the main shadowed light with its receivers and bounds, and the
// shadowed additional lights.
struct ForwardShadowReceivers
{
    bool considered = false;
    const ActiveLight* mainLight = nullptr;
    RenderTexture* mainShadowMap = nullptr;
    Matrix4x4f mainWorldToShadow;
    MinMaxBox mainBounds;
    DynamicArray<int> mainReceivers{kMemTempAlloc};
    DynamicArray<ForwardShadowedLight> lights{kMemTempAlloc};
};

// The per-object light blocks of one list: offsets into one byte array, one per render object.
struct ForwardLightBlocks
{
    DynamicArray<uint8_t> bytes{kMemTempAlloc};
    DynamicArray<size_t> offsets{kMemTempAlloc};
    const ForwardLightBlock* Get(size_t objectIndex) const;
};

// The pass filter: false unless every required option bit is in qualityOptions. With vertexLitFallback
// only light modes 0-3 ("VERTEX" unlit objects only, "VERTEXLM" lightmapped ones without RGBM
// lightmaps, "VERTEXLMRGBM" lightmapped ones with them); otherwise "ALWAYS", "FORWARDBASE" and
// "FORWARDADD", the last only when the object has additional lights.
bool ForwardPassApplies(uint32_t qualityOptions, uint32_t requiredOptions, int lightMode, bool isLightmapped,
                        bool useRGBMLightmaps, bool vertexLitFallback, bool hasAddLights);

// Draws one list. clearCameraAfterShadows: the forward path's opaque list clears the camera here (after
// the shadow maps); otherwise the target's cleared flag is marked stale.
void RenderForward(RenderLoop& loop, RenderObjectList& objects, bool isOpaque, bool drawsPrePassLeftovers,
                   RenderTexture* prePassShadowTexture, bool linearColorSpace, bool clearCameraAfterShadows);

// The pass entries RenderForward lists for a list, sorted (tests and the benchmark). subShaders receives
// each object's chosen sub-shader (-1: none). With blocks, every object's light block is built from the
// cull results' per-object lights (none without results) and "FORWARDADD" passes are listed for objects
// with additive lights; without, objects have no additive lights. receivers (opaque lists) collects the
// shadow receivers when the quality level has shadows and a shadow distance above 0.
void ListForwardPasses(const RenderObjectList& objects, bool isOpaque, DynamicArray<PassEntry>& entries,
                       DynamicArray<int>& subShaders, const CullResults* results = nullptr,
                       ForwardLightBlocks* blocks = nullptr, ForwardShadowReceivers* receivers = nullptr,
                       const Matrix4x4f* worldToCamera = nullptr);

// RGBM lightmaps: a device with at least three texture units.
bool UseRGBMLightmaps();

// The main light's receivers of one list, drawn with their shadow-collector passes when the device collects
// shadows in screen space.
struct ForwardShadowCollection
{
    const RenderObjectList* objects = nullptr;
    // Object indices into objects, and each object's chosen sub-shader (-1: none).
    const DynamicArray<int>* receivers = nullptr;
    const DynamicArray<int>* subShaders = nullptr;
    bool clearCameraAfterShadows = false;
};

// Renders one light's shadow map for its receivers; returns the texture (from the temporary pool), or null
// when none was rendered and the light draws unshadowed. With a collection, on a device that collects
// shadows in screen space, a directional light's map is replaced by the screen-space shadow texture of
// those receivers (screenSpace set); the map itself goes back to the pool.
RenderTexture* RenderLightShadowMap(RenderLoop& loop, const ActiveLight& light, const MinMaxBox& receiverBounds,
                                    bool isMainLight, bool dualLightmaps, Matrix4x4f& worldToShadow,
                                    const ForwardShadowCollection* collection = nullptr, bool* screenSpace = nullptr);
// The screen-space shadow texture of a directional light: a camera-sized temporary texture cleared to
// white, the receivers drawn with their shadow-collector passes in key order (material, mesh, transform
// type, depth) sampling the light's map through the cascade constants, then blurred when the light's
// shadows are soft and soft shadows are enabled. The map goes back to the pool. When the camera renders
// into a texture with its own depth buffer (no anti-aliasing), that depth buffer is reused. Null when no
// texture can be had (the map is then given back too).
RenderTexture* CollectScreenSpaceShadows(RenderLoop& loop, const ForwardShadowCollection& collection,
                                         RenderTexture* shadowMap, const Light& light,
                                         const Matrix4x4f worldToShadow[4], const float splitDistances[5],
                                         const Vector4f splitSpheres[4], bool softShadows, bool dualLightmaps);
// The receiver constants of one light: its world-to-shadow matrix, the map as "_ShadowMapTexture", the
// fade terms (z and w of "_LightShadowData" zeroed with dropFadeTerms) and the four sample offsets.
void SetupShadowReceiver(Camera& camera, const Light& light, RenderTexture* shadowTexture,
                         const Matrix4x4f& worldToShadow, bool dropFadeTerms);
