/*
 * Draws a list of objects with forward lighting. ListForwardPasses picks a subshader for each
 * object, builds its light block, gathers the shadow receivers and writes a sorted list of
 * object-and-pass entries. RenderForward calls it, renders the shadow maps the receivers ask for,
 * where possible turning the main light's into a screen-space texture, and then walks the entries,
 * batching draws while their state stays equal. Subshader choices, light blocks and entries are
 * tied together by the object's index. Shadow maps are temporary pool textures that have to be
 * given back once their last user has drawn.
 */
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Lighting/ForwardLights.h"
#include "Runtime/Camera/Lighting/LightSceneSettings.h"
#include "Runtime/Camera/Lighting/SHConstants.h"
#include "Runtime/Camera/RenderLoops/LoopDrawState.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RendererPropertyBlock.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/SubShader.h"

namespace
{

// Tries the subshader already fixed on the object, then the shader's forward one, then a
// vertex-lit one. Just the last choice sets the flag, which later decides the light modes that
// ForwardPassApplies accepts. A result of -1 makes ListForwardPasses skip the object.
int ChooseSubShader(const RenderObject& object, bool& vertexLitFallback)
{
    vertexLitFallback = false;
    if (object.subShaderIndex != -1)
        return object.subShaderIndex;
    const Surfex::RuntimeShader* shader = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
    if (shader == nullptr)
        return -1;
    const int forward = shader->GetRenderPathSubShader(Surfex::kRenderPathSlotForward);
    if (forward != -1)
        return forward;
    vertexLitFallback = true;
    // Indices 0 to 253 name a lightmap; from 254 up the object has none.
    const bool lightmapped = object.lightmapIndex < 254;
    return shader->GetRenderPathSubShader(lightmapped ? Surfex::kRenderPathSlotVertexLitLightmapped
                                                      : Surfex::kRenderPathSlotVertexLit);
}

// The state a pass entry needs: the object's part, the light mode, the light block and shadow receiving.
struct ForwardDrawState : LoopDrawState
{
    int lightMode = -1;
    // Not owned: points into the byte buffer of ForwardLightBlocks and holds as long as that
    // buffer does not grow.
    const ForwardLightBlock* lights = nullptr;
    int receiveShadows = 0;

    // Each object has a block of its own, so the contents are compared; comparing pointers alone
    // would split batches between objects that are lit alike.
    static bool SameLights(const ForwardLightBlock* a, const ForwardLightBlock* b)
    {
        // Two missing blocks match, while one missing block differs from any real one.
        if (a == nullptr || b == nullptr)
            return a == b;
        if (a->mainLight != b->mainLight || a->addLightCount != b->addLightCount ||
            a->vertexLightCount != b->vertexLightCount)
            return false;
        // The counts are known to be equal here, so both arrays have this length; 2 additional and
        // 3 vertex lights mean 5 pointers to compare.
        const int count = a->addLightCount + a->vertexLightCount;
        for (int i = 0; i < count; ++i)
            if (a->GetLights()[i] != b->GetLights()[i])
                return false;
        // The ambient coefficients must match bit for bit, while the two fades may differ by up to
        // 1e-6.
        return std::memcmp(a->sh, b->sh, sizeof(a->sh)) == 0 &&
               std::fabs(a->lastAddLightFade - b->lastAddLightFade) <= 1e-6f &&
               std::fabs(a->lastVertexLightFade - b->lastVertexLightFade) <= 1e-6f;
    }

    // The light lists come last because they are the costliest part to compare.
    bool Equals(const ForwardDrawState& o) const
    {
        if (this == &o)
            return true;
        return SameObject(o) && lightMode == o.lightMode && receiveShadows == o.receiveShadows &&
               SameLights(lights, o.lights);
    }
};

// Draws at once, past the batcher. A caller with batched draws pending must flush them first, or
// they would land after this one.
void DrawDirect(GfxDevice& device, const VisibleNode& node, int subset, const VertexChannelBindings& channels)
{
    SetWorldMatrixAndType(device, node.worldMatrix, node.transformType);
    node.renderer->Render(subset, channels);
}

// Lets ListForwardPasses find out, before it builds the lights, whether the subshader has an
// additive pass. Null passes are stepped over.
bool HasPassOfMode(const Surfex::SubShader& subShader, int lightMode)
{
    for (int p = 0; p < subShader.GetPassCount(); ++p)
    {
        const Surfex::Pass* pass = subShader.GetPass(size_t(p));
        if (pass != nullptr && pass->GetLightMode() == lightMode)
            return true;
    }
    return false;
}

ColorRGBAf ForwardAmbient()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    const ColorRGBAf color = settings->GetAmbientLight();
    // The stored colour is a gamma value, so it is converted when lighting is computed in linear
    // space. Alpha is not a colour and passes unchanged.
    if (GetActiveColorSpace() != kLinearColorSpace)
        return color;
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b),
                      color.a);
}

// One shared empty list, created on first use, which lets the caller bind a reference when there
// are no culling results.
const ActiveLights& NoLights()
{
    static const ActiveLights s_None(kMemTempAlloc);
    return s_None;
}

// With no quality settings loaded the loop keeps the usual few pixel lights.
constexpr int kDefaultPixelLightCount = 4;

// Accepts null, because a light block may have no main light.
bool CastsShadows(const ActiveLight* light)
{
    return light != nullptr && light->shadowedLight != nullptr;
}

void Grow(MinMaxBox& box, const AABB& bounds)
{
    box.Encapsulate(bounds.GetCenter() - bounds.GetExtent());
    box.Encapsulate(bounds.GetCenter() + bounds.GetExtent());
}

// Gives a flat box some thickness: with 0.01, an axis running from 0 to 0 becomes -0.01 to 0.01.
void Inflate(MinMaxBox& box, float amount)
{
    const Vector3f d(amount, amount, amount);
    box.m_Min = box.m_Min - d;
    box.m_Max = box.m_Max + d;
}

// Step c of the listing: the object's part in the shadow receivers.
void CollectShadowReceiver(ForwardShadowReceivers& receivers, const RenderObject& object, int objectIndex,
                           const ForwardLightBlock& block, bool addPassesReceive, const Matrix4x4f* worldToCamera,
                           float shadowDistance)
{
    const VisibleNode& node = *object.node;
    // Added before the receive test, so the list for the screen-space collector also holds
    // renderers that take no shadows.
    receivers.mainReceivers.push_back(objectIndex);
    if (!node.renderer->GetReceiveShadows())
        return;
    if (CastsShadows(block.mainLight))
    {
        // The first shadowed main light found becomes the one that gets the main map. Objects with
        // another main light do not widen its bounds, and their base pass later draws without that
        // map.
        if (receivers.mainLight == nullptr)
            receivers.mainLight = block.mainLight;
        if (block.mainLight == receivers.mainLight)
            Grow(receivers.mainBounds, node.worldAABB);
    }
    // Without an additive pass these lights get no draws of their own, so maps for them would go
    // unused.
    if (!addPassesReceive)
        return;
    for (int i = 0; i < block.addLightCount; ++i)
    {
        const ActiveLight* light = block.GetAddLights()[i];
        if (!CastsShadows(light))
            continue;
        // A light has a single entry; each further receiver just widens its bounds.
        ForwardShadowedLight* found = nullptr;
        for (ForwardShadowedLight& shadowed : receivers.lights)
            if (shadowed.light == light)
                found = &shadowed;
        if (found != nullptr)
        {
            Grow(found->receiverBounds, node.worldAABB);
            continue;
        }
        if (light->type != kLightDirectional && worldToCamera != nullptr)
        {
            const Vector3f position = light->bounds.GetCenter();
            // View space looks down -z, so the negated z is the distance ahead of the camera. The
            // light's near edge decides: depth 60 less extent 10 is 50, which is beyond a shadow
            // distance of 40, so no map is asked for. Directional lights have no position to test.
            const float depth = -worldToCamera->MultiplyPoint3(position).z;
            if (depth - light->bounds.GetExtent().x > shadowDistance)
                continue;
        }
        ForwardShadowedLight& added = receivers.lights.push_back();
        added.light = light;
        Grow(added.receiverBounds, node.worldAABB);
    }
}
} // namespace

// Blocks are stored by offset because the byte buffer may move while it grows. The pointer
// returned here is good just until the next block is added, so RenderForward asks for it after the
// listing is complete. SIZE_MAX marks an object that got no block.
const ForwardLightBlock* ForwardLightBlocks::Get(size_t objectIndex) const
{
    if (objectIndex >= offsets.size() || offsets[objectIndex] == SIZE_MAX)
        return nullptr;
    return reinterpret_cast<const ForwardLightBlock*>(bytes.data() + offsets[objectIndex]);
}

// The answer chooses between the two lightmapped vertex modes in ForwardPassApplies, so an object
// draws one of them and not both.
bool UseRGBMLightmaps()
{
    return GetGraphicsCaps().maxTexUnits >= 3;
}

// Returns a pool texture that the caller must release, or null when the light is to draw
// unshadowed. Given a collection, a directional light's map may be exchanged for a screen-space
// texture, and screenSpace tells which kind came back. On return the shadow keywords are reset and
// the camera's view matrix is set again, whether or not a map was made.
RenderTexture* RenderLightShadowMap(RenderLoop& loop, const ActiveLight& light, const MinMaxBox& receiverBounds,
                                    bool isMainLight, bool dualLightmaps, Matrix4x4f& worldToShadow,
                                    const ForwardShadowCollection* collection, bool* screenSpace)
{
    GfxDevice& device = GetGfxDevice();
    // The outputs get their defaults first, so they are defined even when no map can be rendered.
    worldToShadow.SetIdentity();
    if (screenSpace != nullptr)
        *screenSpace = false;
    RenderTexture* texture = nullptr;
    if (loop.shadowCullData != nullptr && light.light != nullptr)
    {
        SetShadowKeywords(light.type, light.light->GetShadows(), false, AreSoftShadowsEnabled());
        device.SetViewMatrix(loop.worldToCamera);
        ShadowLightData data;
        data.cull = *loop.shadowCullData;
        // Under dual lightmaps the main light's lightmapped casters still cast real-time shadows near the
        // camera; additional lights never shadow from lightmapped casters.
        data.excludeLightmappedCasters = isMainLight ? (dualLightmaps ? 0 : 1) : 1;
        // Holds a matrix for each cascade. The caller receives just the first; the collector needs
        // them all.
        Matrix4x4f matrices[kMaxShadowCascades];
        texture = RenderShadowMaps(data, light, receiverBounds, matrices);
        if (texture != nullptr)
            worldToShadow = matrices[0];
        if (texture != nullptr && collection != nullptr && GetGraphicsCaps().hasScreenSpaceShadowPass &&
            light.type == kLightDirectional)
        {
            SetShadowKeywords(kLightDirectional, light.light->GetShadows(), false, AreSoftShadowsEnabled());
            const bool soft = light.light->GetShadows() == kLightShadowsSoft;
            // The collector takes over the map and gives it back to the pool itself, so the
            // pointer may be overwritten here. If it returns null, the light has no shadow texture
            // at all.
            texture = CollectScreenSpaceShadows(loop, *collection, texture, *light.light, matrices,
                                                data.splitDistances, data.splitSpheres, soft, dualLightmaps);
            if (screenSpace != nullptr)
                *screenSpace = texture != nullptr;
        }
    }
    ResetShadowKeywords();
    device.SetViewMatrix(loop.worldToCamera);
    return texture;
}

namespace
{
// The index, not a pointer, is kept because the chosen subshader is looked up by the same number.
struct CollectorEntry
{
    uint64_t key;
    int object;
};
} // namespace

// Draws the receivers with their shadow collector pass, which looks up the cascades, so that the
// base pass can later read finished shadowing from one texture. The function owns shadowMap from
// the call on and releases it; the texture it returns belongs to the caller.
RenderTexture* CollectScreenSpaceShadows(RenderLoop& loop, const ForwardShadowCollection& collection,
                                         RenderTexture* shadowMap, const Light& light,
                                         const Matrix4x4f worldToShadow[4], const float splitDistances[5],
                                         const Vector4f splitSpheres[4], bool softShadows, bool dualLightmaps)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (shadowMap == nullptr || pool == nullptr || collection.objects == nullptr || collection.receivers == nullptr)
    {
        // The map has to go back to the pool even when nothing can be collected.
        if (pool != nullptr && shadowMap != nullptr)
            pool->ReleaseTempBuffer(shadowMap);
        return nullptr;
    }
    GfxDevice& device = GetGfxDevice();
    Camera& camera = loop.camera;
    const RenderObjectList& objects = *collection.objects;

    // 1. The receivers with a collector pass, in key order.
    DynamicArray<CollectorEntry> entries(kMemTempAlloc);
    entries.reserve(collection.receivers->size());
    const Matrix4x4f& worldToClip = camera.GetWorldToClipMatrix();
    for (const int index : *collection.receivers)
    {
        if (index < 0 || size_t(index) >= objects.size())
            continue;
        const RenderObject& object = objects[size_t(index)];
        // The subshader chosen by ListForwardPasses comes first; the object's own index is -1 when
        // none was fixed.
        const int subShader = collection.subShaders != nullptr && size_t(index) < collection.subShaders->size()
                                  ? (*collection.subShaders)[size_t(index)]
                                  : object.subShaderIndex;
        if (object.node == nullptr || object.node->renderer == nullptr || object.material == nullptr ||
            object.shader == nullptr || object.shader->GetShadowCollectorPass(subShader) == nullptr)
            continue;
        const VisibleNode& node = *object.node;
        // A centre that cannot be projected keeps depth 0, so the object is still drawn and just
        // sorts as if it were near.
        Vector3f clip(0, 0, 0);
        float depth = 0.0f;
        if (worldToClip.PerspectiveMultiplyPoint3(node.worldAABB.GetCenter(), clip))
            depth = clip.z;
        // The key joins collector state, mesh and transform type with the depth, which brings
        // objects that can share a batch next to each other.
        entries.push_back(CollectorEntry{MakeShadowCasterSortKey(object.material->GetShadowCollectorHash(),
                                                                 node.renderer->GetMeshInternalID(),
                                                                 node.transformType, depth),
                                         index});
    }
    // The stable sort keeps objects with equal keys in the order of the receiver list.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CollectorEntry& a, const CollectorEntry& b) { return a.key < b.key; });

    // 2. The target, sharing the camera target's depth buffer when it has one of its own.
    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    // Colour and depth surfaces bound together need the same sample count, so a multisampled
    // camera target cannot lend its depth.
    bool reuseDepth = cameraTarget != nullptr && cameraTarget->GetDepthFormat() != 0 &&
                      cameraTarget->GetAntiAliasing() <= 1;
    // If the camera's texture cannot be created, the collector falls back to a depth buffer of its
    // own.
    if (reuseDepth && !cameraTarget->IsCreated() && !cameraTarget->Create())
        reuseDepth = false;
    RenderTexture* texture = pool->GetTempBuffer(-1, -1, reuseDepth ? 0 : 2, 7, 0u, 0, 1);
    if (texture != nullptr && !texture->IsCreated() && !texture->Create())
    {
        pool->ReleaseTempBuffer(texture);
        texture = nullptr;
    }
    if (texture == nullptr)
    {
        // On this way out too, the map would stay taken from the pool if it were not released.
        pool->ReleaseTempBuffer(shadowMap);
        return nullptr;
    }
    if (reuseDepth)
    {
        // Binds the new texture's colour surface together with the camera target's depth surface.
        RenderSurfaceHandle color = texture->GetColorSurfaceHandle();
        RenderTexture* textures[1] = {texture};
        RenderTexture::SetActive(1, &color, cameraTarget->GetDepthSurfaceHandle(), textures, 0, -1, 0);
    }
    else
        RenderTexture::SetActive(texture, 0, -1, 0);

    // 3. White is unshadowed; a depth buffer shared with a camera that does not clear after the shadows
    // keeps its depth.
    const bool keepDepth = reuseDepth && !collection.clearCameraAfterShadows;
    ClearTarget(keepDepth ? uint32_t(kGfxClearColor) : uint32_t(kGfxClearAll), ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f), 0,
                1.0f);
    if (keepDepth)
        device.ResetActiveSurfacesClearedFlag();

    // 4. Receiver and cascade constants.
    camera.SetupRender(0);
    // This sets the first cascade's matrix as the single shadow matrix; the next call adds the
    // constants for all four cascades.
    SetupShadowReceiver(camera, light, shadowMap, worldToShadow[0], dualLightmaps);
    SetShadowCascadeConstants(worldToShadow, splitDistances, splitSpheres);
    light.SetLightColorAndTexture(1.0f);
    device.SetViewMatrix(loop.worldToCamera);
    // Scale and fade are set once for the whole pass and not per node as in RenderForward.
    SetObjectScaleAndLODFade(device, 1.0f, 1.0f);

    // 5. The receivers.
    BatchRenderer batch;
    const VertexChannelBindings* channels = nullptr;
    uint64_t previousState = 0;
    uint32_t previousHash = 0;
    bool first = true;
    for (const CollectorEntry& entry : entries)
    {
        const RenderObject& object = objects[size_t(entry.object)];
        const VisibleNode& node = *object.node;
        BaseRenderer& renderer = *node.renderer;
        const int subShader = collection.subShaders != nullptr && size_t(entry.object) < collection.subShaders->size()
                                  ? (*collection.subShaders)[size_t(entry.object)]
                                  : object.subShaderIndex;
        // The renderer's own property values have to be in place before the pass is set below.
        renderer.ApplyPropertyBlockToMaterial(*object.material, object.shader, subShader);
        // Depth affects just the order, so it is masked off: two entries that differ in depth
        // alone may share a batch.
        const uint64_t state = entry.key & ~kShadowCasterKeyDepthMask;
        const uint32_t hash = renderer.GetCustomPropertiesHash();
        // A change of custom properties ends the batch, and with a shared depth buffer each
        // receiver is drawn by itself. The channels stay set, so a following object with the same
        // hash and state can go on batching without setting the pass again.
        if (hash != previousHash || reuseDepth)
        {
            batch.Flush();
            channels = object.material->SetShadowCollectorPassWithShader(object.shader, subShader);
            if (channels != nullptr)
                DrawDirect(device, node, object.subsetIndex, *channels);
            previousHash = hash;
            previousState = state;
            first = false;
            continue;
        }
        if (first || state != previousState)
        {
            batch.Flush();
            channels = object.material->SetShadowCollectorPassWithShader(object.shader, subShader);
            previousState = state;
            first = false;
        }
        // The pass could not be set for this state, so the other entries of the same state are
        // passed over as well.
        if (channels == nullptr)
            continue;
        if (auto* batchable = dynamic_cast<IBatchableRenderer*>(&renderer))
            batch.Add(batchable, object.subsetIndex, channels, node.worldMatrix, node.transformType);
        else
        {
            // Pending batched draws go out first to keep the sorted order.
            batch.Flush();
            DrawDirect(device, node, object.subsetIndex, *channels);
        }
    }
    // The last batch still reads the shadow map, so it must be drawn before the map is released.
    batch.Flush();

    // 6. The map is done with; soft shadows are blurred.
    pool->ReleaseTempBuffer(shadowMap);
    if (softShadows && AreSoftShadowsEnabled())
    {
        const LightShadowSettings& settings = light.GetShadowSettings();
        // The blurred result is returned in place of the collected texture.
        return BlurScreenSpaceShadows(texture, camera.GetFar(), settings.m_Softness, settings.m_SoftnessFade);
    }
    return texture;
}

// Gives the shaders the shadow matrix, the map, the fade terms and the sample offsets of one
// light. These are shared values, so each call replaces those of the light before, and it has to
// come just ahead of that light's draws.
void SetupShadowReceiver(Camera& camera, const Light& light, RenderTexture* shadowTexture,
                         const Matrix4x4f& worldToShadow, bool dropFadeTerms)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    int index = -1;
    if (FindBuiltinMatrix("_World2Shadow", index))
        values.GetMatrix(index) = worldToShadow;
    if (Surfex::PropertySheet* sheet = Surfex::GetGlobalPropertySheet())
        sheet->SetTexture(ShaderPropertyName::Init("_ShadowMapTexture"), shadowTexture);
    // A name missing from the built-in vector table is skipped.
    const auto setVector = [&](const char* name, const Vector4f& value) {
        int i = -1;
        if (FindBuiltinVector(name, i))
            values.GetVector(i) = value;
    };
    if (light.GetType() == kLightPoint)
    {
        const Vector3f p = light.GetWorldPosition();
        const float range = light.GetRange();
        // The w component is one over the range, so the shader can multiply where it would divide:
        // range 10 gives 0.1, and range 0 gives 0 and not infinity.
        setVector("_LightPositionRange", Vector4f(p.x, p.y, p.z, range > 0.0f ? 1.0f / range : 0.0f));
    }
    Vector4f fade;
    Vector4f sphere;
    CalculateShadowFadeParameters(camera, light.GetShadowStrength(), fade, sphere);
    // This vector keeps all the fade terms, even when the copy in "_LightShadowData" has its last
    // two dropped.
    setVector("kavra_LightmapFade", fade);
    Vector4f shadowData = fade;
    if (dropFadeTerms)
        shadowData.z = shadowData.w = 0.0f;
    setVector("_LightShadowData", shadowData);
    setVector("kavra_ShadowFadeCenterAndType", sphere);
    // Without a texture the size counts as 1, which keeps the divisions below finite.
    const float w = shadowTexture != nullptr && shadowTexture->GetWidth() > 0 ? float(shadowTexture->GetWidth()) : 1.0f;
    const float h = shadowTexture != nullptr && shadowTexture->GetHeight() > 0 ? float(shadowTexture->GetHeight()) : 1.0f;
    // The four offsets lie half a texel from the centre along each diagonal: a map 1024 wide gives
    // x offsets of 0.5 / 1024, about 0.00049, to either side.
    setVector("_ShadowOffsets0", Vector4f(-0.5f / w, -0.5f / h, 0.0f, 0.0f));
    setVector("_ShadowOffsets1", Vector4f(0.5f / w, -0.5f / h, 0.0f, 0.0f));
    setVector("_ShadowOffsets2", Vector4f(-0.5f / w, 0.5f / h, 0.0f, 0.0f));
    setVector("_ShadowOffsets3", Vector4f(0.5f / w, 0.5f / h, 0.0f, 0.0f));
}


// Decides whether one pass is drawn for one object. ListForwardPasses asks twice for the same
// pass, once to count and once to write, so the answer must depend on the arguments alone.
bool ForwardPassApplies(uint32_t qualityOptions, uint32_t requiredOptions, int lightMode, bool isLightmapped,
                        bool useRGBMLightmaps, bool vertexLitFallback, bool hasAddLights)
{
    // Each option bit the pass requires must be on: required 1 with quality 0 leaves a bit over
    // and rejects the pass, while required 0 goes through.
    if ((requiredOptions & ~qualityOptions) != 0)
        return false;
    // In a vertex-lit subshader exactly one of the three vertex modes fits a given object, chosen
    // by its lightmap and the lightmap encoding; forward modes are refused.
    if (vertexLitFallback)
    {
        switch (lightMode)
        {
        case Surfex::kLightModeAlways:
            return true;
        case Surfex::kLightModeVertex:
            return !isLightmapped;
        case Surfex::kLightModeVertexLM:
            return isLightmapped && !useRGBMLightmaps;
        case Surfex::kLightModeVertexLMRGBM:
            return isLightmapped && useRGBMLightmaps;
        default:
            return false;
        }
    }
    // Without an additional light the additive pass would have nothing to draw.
    if (lightMode == Surfex::kLightModeForwardAdd)
        return hasAddLights;
    return lightMode == Surfex::kLightModeAlways || lightMode == Surfex::kLightModeForwardBase;
}


// Refills its outputs from empty on each call. Blocks and receivers are optional, and receivers
// are filled just when blocks are given too. An object may end up with no entry, one or several,
// but subShaders and the block offsets have one element per object, so the same index works in all
// of them.
void ListForwardPasses(const RenderObjectList& objects, bool isOpaque, DynamicArray<PassEntry>& entries,
                       DynamicArray<int>& subShaders, const CullResults* results, ForwardLightBlocks* blocks,
                       ForwardShadowReceivers* receivers, const Matrix4x4f* worldToCamera)
{
    const uint32_t qualityOptions = GetSoftVegetation() ? 1u : 0u;
    const bool useRGBMLightmaps = UseRGBMLightmaps();
    const QualitySetting* quality = GetCurrentQualityLevel();
    const int pixelLightCount = quality != nullptr ? quality->pixelLightCount : kDefaultPixelLightCount;
    const bool dualLightmaps = GetLightmapsMode() == 1;
    const ColorRGBAf ambient = ForwardAmbient();
    if (receivers != nullptr)
    {
        // Just the opaque list gathers receivers. A true value also guarantees that quality is not
        // null, which the shadow distance read in the loop below relies on.
        receivers->considered = isOpaque && quality != nullptr && quality->shadows != 0 && quality->shadowDistance > 0.0f &&
                                AreShadowsSupported();
        receivers->mainLight = nullptr;
        receivers->mainShadowMap = nullptr;
        receivers->mainBounds.Init();
        receivers->mainReceivers.resize_uninitialized(0);
        receivers->lights.clear();
    }
    // The offsets table has one element more than the nodes, so a node's lights run from its own
    // offset to the next: offsets 4 and 7 mean three lights starting at 4. With any other size the
    // objects are listed without lights.
    const bool haveLights = results != nullptr && results->objectLightOffsets.size() == results->nodes.size() + 1;
    if (blocks != nullptr)
    {
        blocks->bytes.resize_uninitialized(0);
        // Room for four light pointers per object is just an estimate; the buffer may still grow,
        // which is why offsets are stored.
        blocks->bytes.reserve(objects.size() * (sizeof(ForwardLightBlock) + 4 * sizeof(const ActiveLight*)));
        blocks->offsets.resize_uninitialized(objects.size());
    }

    entries.resize_uninitialized(0);
    subShaders.resize_uninitialized(objects.size());
    entries.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const RenderObject& object = objects[i];
        bool vertexLitFallback = false;
        const int subShaderIndex = ChooseSubShader(object, vertexLitFallback);
        subShaders[i] = subShaderIndex;
        // Marked before the skip below, so an object without a usable subshader has no block.
        if (blocks != nullptr)
            blocks->offsets[i] = SIZE_MAX;
        const Surfex::RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
        const Surfex::SubShader* subShader =
            runtime != nullptr && subShaderIndex >= 0 ? runtime->GetSubShader(size_t(subShaderIndex)) : nullptr;
        if (subShader == nullptr)
            continue;

        // The object's lights.
        bool hasAddLights = false;
        if (blocks != nullptr)
        {
            const int* lightIndices = nullptr;
            int lightCount = 0;
            const VisibleNode& node = *object.node;
            if (haveLights)
            {
                // The node's position in the visible array is the index that the light offsets are
                // keyed by.
                const size_t nodeIndex = size_t(&node - results->nodes.data());
                if (nodeIndex < results->nodes.size())
                {
                    const int first = results->objectLightOffsets[nodeIndex];
                    lightIndices = results->objectLightIndices.data() + first;
                    lightCount = results->objectLightOffsets[nodeIndex + 1] - first;
                }
            }
            // Told to BuildForwardLights, because without an additive pass no light can be given a
            // draw of its own.
            const bool noAddPass = !HasPassOfMode(*subShader, Surfex::kLightModeForwardAdd);
            const size_t offset =
                BuildForwardLights(blocks->bytes, lightIndices, lightCount,
                                   haveLights ? results->activeLights : NoLights(), node,
                                   node.renderer->IsLightmapped(), dualLightmaps, vertexLitFallback, pixelLightCount,
                                   noAddPass, ambient);
            blocks->offsets[i] = offset;
            // This reference is good just for the current object, since building the next block
            // may move the bytes.
            const ForwardLightBlock& block = *reinterpret_cast<const ForwardLightBlock*>(blocks->bytes.data() + offset);
            hasAddLights = block.addLightCount > 0;
            // Without shadow culling data each object counts as in range.
            if (receivers != nullptr && receivers->considered &&
                (results == nullptr || results->shadowCullData == nullptr ||
                 IsShadowReceiverInRange(*results->shadowCullData, object.node->worldAABB)))
                CollectShadowReceiver(*receivers, object, int(i), block, !noAddPass, worldToCamera,
                                      quality->shadowDistance);
        }

        const bool lightmapped = object.lightmapIndex < 254;
        const int passCount = subShader->GetPassCount();
        int accepted = 0;
        // A first walk counts the passes that apply and stops at two, because the multi-pass flag
        // has to be known before the object's first entry is written.
        for (int p = 0; p < passCount && accepted < 2; ++p)
        {
            const Surfex::Pass* pass = subShader->GetPass(size_t(p));
            if (pass != nullptr && ForwardPassApplies(qualityOptions, pass->GetOptions(), pass->GetLightMode(),
                                                      lightmapped, useRGBMLightmaps, vertexLitFallback, hasAddLights))
                ++accepted;
        }
        bool first = true;
        for (int p = 0; p < passCount; ++p)
        {
            const Surfex::Pass* pass = subShader->GetPass(size_t(p));
            if (pass == nullptr || !ForwardPassApplies(qualityOptions, pass->GetOptions(), pass->GetLightMode(),
                                                       lightmapped, useRGBMLightmaps, vertexLitFallback, hasAddLights))
                continue;
            // The pass number sits in the low bits with the light mode above it, and RenderForward
            // takes them apart again. Subshader pass 2 stays number 2 even if passes 0 and 1 were
            // rejected.
            uint32_t flags = uint32_t(p) | (uint32_t(pass->GetLightMode()) << kPassEntryLightModeShift);
            if (first)
                flags |= kPassEntryFirstPass;
            if (accepted >= 2)
                flags |= kPassEntryMultiPass;
            first = false;
            entries.push_back(MakePassEntry(uint32_t(i), flags));
        }
    }
    // After sorting, one object's passes need not be neighbours, so each entry carries its own
    // object index and flags.
    SortPassEntries(objects, entries.data(), entries.size(), isOpaque ? kSortForwardOpaque : kSortForwardTransparent);
}

// The order of the steps matters. Rendering shadow maps changes the render target, so all maps
// come first, then the camera is set up again and cleared if asked, then the entries are drawn,
// and last the maps are released.
void RenderForward(RenderLoop& loop, RenderObjectList& objects, bool isOpaque, bool drawsPrePassLeftovers,
                   RenderTexture* prePassShadowTexture, bool linearColorSpace, bool clearCameraAfterShadows)
{
    GfxDevice& device = GetGfxDevice();
    DynamicArray<PassEntry>& entries = loop.forwardPassEntries;
    DynamicArray<int>& subShaders = loop.forwardSubShaders;
    // The blocks live for this call alone; the draw states below point into them.
    ForwardLightBlocks blocks;
    ForwardShadowReceivers receivers;
    ListForwardPasses(objects, isOpaque, entries, subShaders, loop.cullResults, &blocks, &receivers,
                      &loop.worldToCamera);

    // Remember the scissor.
    const bool scissorWasOn = device.IsScissorEnabled();
    GfxRect scissorRect;
    // Additive draws narrow the scissor to their light, and this copy is what they go back to.
    device.GetScissorRect(scissorRect);

    // The shadow maps: the main light's (or the pre-pass's screen-space texture), then the additional
    // lights'. A light whose map was not rendered draws unshadowed.
    const bool dualLightmaps = GetLightmapsMode() == 1;
    bool anyShadowMap = false;
    // The main light's texture holds screen-space shadows (collected here or by the pre-pass).
    bool mainScreenSpace = false;
    if (receivers.considered)
    {
        // The pre-pass texture belongs to the caller; it is used here but kept out of the release
        // at the end.
        if (prePassShadowTexture != nullptr && GetGraphicsCaps().hasScreenSpaceShadowPass)
        {
            receivers.mainShadowMap = prePassShadowTexture;
            mainScreenSpace = true;
        }
        else if (receivers.mainLight != nullptr)
        {
            Inflate(receivers.mainBounds, 0.01f);
            ForwardShadowCollection collection;
            collection.objects = &objects;
            collection.receivers = &receivers.mainReceivers;
            collection.subShaders = &subShaders;
            collection.clearCameraAfterShadows = clearCameraAfterShadows;
            receivers.mainShadowMap =
                RenderLightShadowMap(loop, *receivers.mainLight, receivers.mainBounds, true, dualLightmaps,
                                     receivers.mainWorldToShadow, &collection, &mainScreenSpace);
            anyShadowMap = receivers.mainShadowMap != nullptr;
        }
        for (ForwardShadowedLight& shadowed : receivers.lights)
        {
            Inflate(shadowed.receiverBounds, 0.01f);
            // No collection is passed, so an additional light keeps a plain shadow map, even a
            // directional one.
            shadowed.shadowMap = RenderLightShadowMap(loop, *shadowed.light, shadowed.receiverBounds, false,
                                                      dualLightmaps, shadowed.worldToShadow);
            anyShadowMap = anyShadowMap || shadowed.shadowMap != nullptr;
        }
        if (anyShadowMap)
        {
            // Rendering the maps took over the device, so the camera has to be set up again before
            // anything is drawn to its target.
            loop.camera.SetupRender(2);
            ResetShadowKeywords();
        }
    }

    RenderTexture* currentTarget = loop.camera.GetCurrentTargetTexture();
    // Writing in sRGB needs linear colour space and, if the camera draws to a texture, one that
    // supports it.
    const bool srgbWrite =
        linearColorSpace && (currentTarget == nullptr || currentTarget->GetSRGBReadWrite());
    device.SetSRGBWrite(srgbWrite);
    // The clear was held back until now so that it comes after the shadow maps, whose rendering
    // leaves the camera's target.
    if (clearCameraAfterShadows)
        loop.camera.Clear(false);
    else
        device.ResetActiveSurfacesClearedFlag();

    GfxRect viewport;
    device.GetViewport(viewport);
    CameraRenderableCursor renderables(loop, *loop.cullResults);
    RenderSettings* settings = GetRenderSettingsPtr();
    BatchRenderer batch;
    const LightmapSet lightmaps = GetSceneLightmaps();
    static const float kZeroSH[kSHFloatCount] = {};
    const bool mainShadowed = receivers.mainShadowMap != nullptr;
    const bool anyShadowed = receivers.mainLight != nullptr || !receivers.lights.empty();

    // Two slots take turns: states[current] is filled for the entry at hand and the other holds
    // the last state that was set up. After a change the slots swap; if the states are equal the
    // same slot is simply filled again, so nothing is copied.
    ForwardDrawState states[2];
    int current = 0;
    bool havePrevious = false;
    const VertexChannelBindings* channels = nullptr;
    // Starts far below the usual queues, so the first entry already draws the renderables due
    // before it.
    int lastQueue = -0x7FFFFFFF;
    for (const PassEntry entry : entries)
    {
        const uint32_t index = PassEntryObject(entry);
        const uint32_t flags = PassEntryFlags(entry);
        RenderObject& object = objects[index];
        VisibleNode& node = *object.node;
        BaseRenderer& renderer = *node.renderer;
        // A higher queue begins here, so camera renderables due up to it are drawn first. Batched
        // objects of the lower queue have to be flushed before them to keep the queue order.
        if (object.queue > lastQueue)
        {
            batch.Flush();
            renderables.DrawUpTo(object.queue);
            lastQueue = object.queue;
        }
        const int lightMode = int((flags >> kPassEntryLightModeShift) & 0xFFu);
        const int passNumber = int(flags & kPassEntryPassMask);
        const int subShaderIndex = subShaders[index];
        const ForwardLightBlock* block = blocks.Get(index);

        ForwardDrawState& state = states[current];
        state.SetObject(object, subShaderIndex, passNumber);
        state.lightMode = lightMode;
        state.lights = block;
        // Asks for shadows in general; whether this object's light really has a map is checked
        // when the light is set up.
        state.receiveShadows = anyShadowed && renderer.GetReceiveShadows() &&
                                       (loop.shadowCullData == nullptr ||
                                        IsShadowReceiverInRange(*loop.shadowCullData, node.worldAABB))
                                   ? 1
                                   : 0;

        // A solo object shares no batch with its neighbours. This covers objects with static batch
        // index 0 that are drawn in several passes, come after a pre-pass or cast shadows while
        // the main light has a map, where merged geometry could differ slightly in depth from the
        // object's other draws.
        const bool soloDraw = object.staticBatchIndex == 0 &&
                              (drawsPrePassLeftovers || (flags & kPassEntryMultiPass) != 0 ||
                               (mainShadowed && renderer.GetCastShadows()));
        bool changed = false;
        // An additive entry counts as changed even if its state is equal, because it sets up each
        // of its lights itself. The first entry has nothing to compare with.
        if (lightMode == Surfex::kLightModeForwardAdd || !havePrevious || !state.Equals(states[1 - current]))
        {
            batch.Flush();
            changed = true;
        }
        else if (soloDraw)
            batch.Flush();

        if (settings != nullptr)
            settings->ApplyAmbient();
        SetObjectScaleAndLODFade(device, node.lodFade, node.invScale);
        // Applied for each entry and before the pass is set, so the pass reads this renderer's
        // values.
        renderer.ApplyPropertyBlockToMaterial(*object.material, object.shader, subShaderIndex);

        if (lightMode == Surfex::kLightModeForwardAdd)
        {
            // One additive draw per additional light, each scissored to its light unless directional.
            const int addCount = block != nullptr ? block->addLightCount : 0;
            for (int a = 0; a < addCount; ++a)
            {
                const ActiveLight& light = *block->GetAddLights()[a];
                // Just the last light is faded, which softens the step when a light drops off the
                // object's list: of three lights, the first two get 1 and the third gets
                // lastAddLightFade.
                SetupForwardAddLight(light, a + 1 == addCount ? block->lastAddLightFade : 1.0f);
                // A directional light reaches the whole screen, so it has no rectangle to cut to.
                const bool scissored = light.type != kLightDirectional;
                if (scissored)
                    SetScissorFromLightRect(light.screenRect, viewport, device);
                bool shadowKeywords = false;
                // Looks for the map made for this very light; without one the light is drawn
                // unshadowed.
                if (state.receiveShadows != 0)
                    for (const ForwardShadowedLight& shadowed : receivers.lights)
                        if (shadowed.light == &light && shadowed.shadowMap != nullptr && light.light != nullptr)
                        {
                            SetupShadowReceiver(loop.camera, *light.light, shadowed.shadowMap, shadowed.worldToShadow,
                                                false);
                            SetShadowKeywords(light.type, light.light->GetShadows(), false, AreSoftShadowsEnabled());
                            shadowKeywords = true;
                        }
                // The pass is set after the light's values and shadow keywords, because the
                // keywords choose the shader variant.
                const VertexChannelBindings* addChannels =
                    object.material->SetPassWithShader(passNumber, object.shader, subShaderIndex);
                if (addChannels != nullptr)
                    DrawDirect(device, node, object.subsetIndex, *addChannels);
                // Otherwise the next light, which may have no map, would be drawn with this
                // light's shadow variant.
                if (shadowKeywords)
                    ResetShadowKeywords();
                if (scissored)
                    RestoreScissor(scissorWasOn, scissorRect, device);
            }
            havePrevious = true;
            // This entry becomes the previous state. The cleared channels are not missed: the next
            // entry is either additive or has another light mode, and both cause a new setup.
            current = 1 - current;
            channels = nullptr;
            continue;
        }

        if (changed)
        {
            const int lightmapIndex = object.lightmapIndex < 254 ? int(object.lightmapIndex) : -1;
            switch (lightMode)
            {
            case Surfex::kLightModeVertex:
            case Surfex::kLightModeVertexLM:
            case Surfex::kLightModeVertexLMRGBM:
                // Lights are given in world space, so the world matrix left by the last drawn
                // object must not act on them. Each draw sets its own matrix later.
                device.SetWorldMatrix(Matrix4x4f::Identity());
                SetupLightmaps(lightmaps, lightmapIndex, state.lightmapScaleOffset, true);
                // Without a block the count is set to zero, or the lights of the object before
                // would stay on.
                if (block != nullptr)
                    SetupVertexLights(block->vertexLightCount, block->GetVertexLights());
                else
                    SetupVertexLights(0, nullptr);
                break;
            case Surfex::kLightModeForwardBase:
                device.SetWorldMatrix(Matrix4x4f::Identity());
                if (block != nullptr)
                    SetupForwardBaseLights(*block);
                SetupLightmaps(lightmaps, lightmapIndex, state.lightmapScaleOffset, false);
                // The map belongs to one light, so an object whose main light is another one is
                // drawn without it.
                if (state.receiveShadows != 0 && mainShadowed && block != nullptr &&
                    block->mainLight == receivers.mainLight && receivers.mainLight->light != nullptr)
                {
                    const Light& mainLight = *receivers.mainLight->light;
                    SetupShadowReceiver(loop.camera, mainLight, receivers.mainShadowMap, receivers.mainWorldToShadow,
                                        false);
                    // The third argument selects reading finished screen-space shadows; otherwise
                    // the shader looks up the shadow map itself.
                    SetShadowKeywords(mainLight.GetType(), mainLight.GetShadows(), mainScreenSpace,
                                      AreSoftShadowsEnabled());
                }
                break;
            default:
                // The "ALWAYS" passes take no lighting.
                device.DisableLights(0);
                // Zero coefficients replace the ambient light left by an earlier base pass.
                SetSHConstants(device, kZeroSH);
                SetupLightmaps(lightmaps, lightmapIndex, state.lightmapScaleOffset, false);
                break;
            }
            channels = object.material->SetPassWithShader(passNumber, object.shader, subShaderIndex);
            // The keywords were needed just to choose the variant of this pass, and the next entry
            // must not inherit them.
            if (lightMode == Surfex::kLightModeForwardBase)
                ResetShadowKeywords();
            havePrevious = true;
            current = 1 - current;
        }
        // An entry with unchanged state reuses the channels of the last pass set. Null means that
        // pass could not be set, so entries that share its state are skipped too.
        if (channels != nullptr)
        {
            if (auto* batchable = dynamic_cast<IBatchableRenderer*>(&renderer))
            {
                batch.Add(batchable, object.subsetIndex, channels, node.worldMatrix, node.transformType);
                // Sent out at once, so the next entry cannot join this batch.
                if (soloDraw)
                    batch.Flush();
            }
            else
            {
                batch.Flush();
                DrawDirect(device, node, object.subsetIndex, *channels);
            }
        }
    }
    // The last batch may still read the shadow maps and must go out before they are released.
    batch.Flush();
    if (receivers.considered)
        ResetShadowKeywords();
    RestoreScissor(scissorWasOn, scissorRect, device);
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
    {
        // Gives back just the maps made in this call; the caller still needs its pre-pass texture.
        if (receivers.mainShadowMap != nullptr && receivers.mainShadowMap != prePassShadowTexture)
            pool->ReleaseTempBuffer(receivers.mainShadowMap);
        for (ForwardShadowedLight& shadowed : receivers.lights)
            if (shadowed.shadowMap != nullptr)
                pool->ReleaseTempBuffer(shadowed.shadowMap);
    }
    // Renderables queued behind the last object were not reached in the loop and are drawn now.
    renderables.DrawRemaining();
    // Leaves sRGB writing off and the camera's view matrix set, whatever the renderables changed.
    device.SetSRGBWrite(false);
    device.SetViewMatrix(loop.worldToCamera);
}
