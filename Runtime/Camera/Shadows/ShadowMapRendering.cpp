// Drawing a light's shadow map: the texture from the temporary pool, the casters culled and gathered,
// each cascade, cube face or spot view set up on the device, and the casters drawn in key order through
// the batcher with their shadow-caster passes.

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/HiddenEffectMaterial.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Culling/Culling.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Lighting/ActiveLights.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// A name that the builtin table does not know is dropped without an error, so a misspelt name
// shows up only as a shader constant that stays unchanged.
void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    int index = -1;
    if (FindBuiltinVector(name, index))
        device.GetBuiltinParamValues().GetVector(index) = value;
}

void SetBuiltinMatrix(GfxDevice& device, const char* name, const Matrix4x4f& value)
{
    int index = -1;
    if (FindBuiltinMatrix(name, index))
        device.GetBuiltinParamValues().GetMatrix(index) = value;
}

// Unlike the two setters above, which write into the device's builtin values, this one writes to
// the global property sheet. Nothing is set while that sheet does not exist.
void SetGlobalVector(const char* name, const Vector4f& value)
{
    if (Surfex::PropertySheet* sheet = Surfex::GetGlobalPropertySheet())
        sheet->SetVector(ShaderPropertyName::Init(name), value);
}

// Accepts a null texture, and does nothing when the pool is gone.
void ReleaseTexture(RenderTexture* texture)
{
    if (texture != nullptr)
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
            pool->ReleaseTempBuffer(texture);
}

// The light's axes as columns (its rotation without scale).
Matrix4x4f LightRotation(const Light& light)
{
    const Matrix4x4f& worldToLocal = light.GetWorldToLocalMatrix();
    Matrix4x4f rotation;
    rotation.SetIdentity();
    // The inverse of a rotation is its transpose, so reading the world-to-local matrix with row
    // and column swapped gives the light's axes in world space. This holds only while that matrix
    // carries no scale. The translation stays at zero from SetIdentity.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rotation(row, column) = worldToLocal(column, row);
    return rotation;
}

// One draw to be sorted. caster and part are indices into the two gathered arrays, so both must
// stay unchanged until the draw loop is done.
struct CasterEntry
{
    uint64_t key;
    int caster;
    int part;
};

void ClearShadowTarget()
{
    // White and 1.0 stand for the farthest distance, so a texel that no caster covers reads as
    // unshadowed whether the map keeps its distances in colour or in depth.
    ClearTarget(kGfxClearAll, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0, 1.0f);
}

// Each cube face: right, up and back axes.
const Vector3f kCubeFaceAxes[6][3] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
    {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
    {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
};
} // namespace

// Draws the casters whose cascadeMask has the bit for cascadeIndex. The caller must already have
// set the target, viewport, projection and view. View and world matrix are put back at the end,
// the projection is not. Cube faces and spot lights use index 0.
void RenderShadowCasters(int cascadeIndex, ShadowCasters& casters, const ShadowCasterParts& parts,
                         const ShadowLightData& data)
{
    GfxDevice& device = GetGfxDevice();
    // Drawing a renderer outside a batch overwrites the world matrix, so both matrices are kept
    // here and restored after the last flush.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    SetObjectScaleAndLODFade(device, 1.0f, 1.0f);

    // 2. Keys.
    DynamicArray<CasterEntry> entries(kMemTempAlloc);
    entries.reserve(parts.size());
    for (size_t c = 0; c < casters.size(); ++c)
    {
        ShadowCasterRecord& caster = casters[c];
        // Cascade 2 tests bit 4, so a mask of 5 (cascades 0 and 2) passes. The null checks here
        // are what let the draw loop below dereference node and renderer without testing them
        // again.
        if ((caster.cascadeMask & (1 << cascadeIndex)) == 0 || caster.node == nullptr || caster.node->renderer == nullptr)
            continue;
        BaseRenderer& renderer = *caster.node->renderer;
        const TransformInfo& info = renderer.GetTransformInfo();
        // Depth comes from the culling matrix, not from the cascade's projection, so a caster
        // sorts by the same depth in each cascade. It stays 0 when the centre cannot be projected.
        Vector3f clip(0, 0, 0);
        float depth = 0.0f;
        if (data.cull.cullingWorldToClip.PerspectiveMultiplyPoint3(caster.bounds.m_Center, clip))
            depth = clip.z;
        // The part range is half open, and is also cut at the end of the parts array.
        for (int p = caster.partsStart; p < caster.partsEnd && p < int(parts.size()); ++p)
        {
            const ShadowCasterPart& part = parts[size_t(p)];
            // A part without a material gets material key 0 and is passed over in the draw loop.
            const uint32_t materialKey = part.material != nullptr ? part.material->GetShadowCasterHash() : 0u;
            entries.push_back(CasterEntry{
                MakeShadowCasterSortKey(materialKey, renderer.GetMeshInternalID(), info.transformType, depth), int(c), p});
        }
    }
    // 3. Sorted; equal keys keep their order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CasterEntry& a, const CasterEntry& b) { return a.key < b.key; });
    device.GetFrameStats().mainThreadCounters.shadowCasterDraws += int32_t(entries.size());

    // 4. Drawn in runs of equal state.
    BatchRenderer batch;
    const VertexChannelBindings* channels = nullptr;
    uint64_t previousKey = 0;
    uint32_t previousHash = 0;
    bool first = true;
    for (const CasterEntry& entry : entries)
    {
        const ShadowCasterPart& part = parts[size_t(entry.part)];
        BaseRenderer& renderer = *casters[size_t(entry.caster)].node->renderer;
        const TransformInfo& info = renderer.GetTransformInfo();
        if (part.material == nullptr)
            continue;
        // The renderer's own properties go into the material before the pass is set below, so that
        // the pass can pick them up.
        renderer.ApplyPropertyBlockToMaterial(*part.material, part.shader, part.subShaderIndex);
        // Without its depth bits the key holds material, mesh and transform type. Two draws that
        // differ only in depth therefore count as the same state and can share a batch.
        const uint64_t state = entry.key & ~kShadowCasterKeyDepthMask;
        const uint32_t hash = renderer.GetCustomPropertiesHash();
        if (first || state != previousKey || hash != previousHash)
        {
            // Draws still waiting in the batch belong to the previous pass, so they must go out
            // before the new one is set.
            batch.Flush();
            channels = part.material->SetShadowCasterPassWithShader(part.shader, part.subShaderIndex);
            previousKey = state;
            previousHash = hash;
            first = false;
        }
        // No channels means the pass could not be set. As the state is remembered all the same,
        // later entries of the same run are skipped too, without another attempt.
        if (channels == nullptr)
            continue;
        if (auto* batchable = dynamic_cast<IBatchableRenderer*>(&renderer))
        {
            batch.Add(batchable, part.subsetIndex, channels, info.worldMatrix, info.transformType);
        }
        else
        {
            // This draw goes straight to the device, so the pending batch is sent first. That
            // keeps the sorted order and keeps the new world matrix away from the batched draws.
            batch.Flush();
            device.SetWorldMatrixAndType(info.worldMatrix, info.transformType);
            renderer.Render(part.subsetIndex, *channels);
        }
    }
    // The last run has no state change after it to send it out, and it must be drawn before the
    // matrices are restored.
    batch.Flush();
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Hands the results of the cascade setup to the shaders. Only matrices 1 to 3 are written here,
// matrix 0 is not. All four slots are read whatever the cascade count, so unused ones must hold
// defined values.
void SetShadowCascadeConstants(const Matrix4x4f shadowMatrices[kMaxShadowCascades],
                               const float splitDistances[kMaxShadowCascades + 1],
                               const Vector4f splitSpheres[kMaxShadowCascades])
{
    GfxDevice& device = GetGfxDevice();
    SetBuiltinMatrix(device, "_World2Shadow1", shadowMatrices[1]);
    SetBuiltinMatrix(device, "_World2Shadow2", shadowMatrices[2]);
    SetBuiltinMatrix(device, "_World2Shadow3", shadowMatrices[3]);
    // The near and far vectors are the same five distances shifted by one: cascade i reaches from
    // splitDistances[i] to splitDistances[i + 1].
    SetBuiltinVector(device, "_LightSplitsNear",
                     Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    SetBuiltinVector(device, "_LightSplitsFar",
                     Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    static const char* const kSpheres[4] = {"kavra_ShadowSplitSpheres0", "kavra_ShadowSplitSpheres1",
                                            "kavra_ShadowSplitSpheres2", "kavra_ShadowSplitSpheres3"};
    for (int i = 0; i < 4; ++i)
        SetBuiltinVector(device, kSpheres[i], splitSpheres[i]);
    // The w of each sphere is its squared radius, to be compared with a squared distance. An
    // unused sphere has minus infinity there, which no distance is below.
    SetBuiltinVector(device, "kavra_ShadowSplitSqRadii",
                     Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
}

// Returns a pool texture that the caller must release, or null when there is nothing to draw or no
// way to draw it. The cheap tests come before the texture is taken, and from then on each failing
// path gives it back. data and shadowMatrices may already be partly written when null is returned.
RenderTexture* RenderShadowMaps(ShadowLightData& data, const ActiveLight& activeLight, const MinMaxBox& receiverBounds,
                                Matrix4x4f shadowMatrices[kMaxShadowCascades])
{
    if (activeLight.light == nullptr || data.cull.camera == nullptr)
        return nullptr;
    const Light& light = *activeLight.light;
    // 1. Nothing receives.
    if (receiverBounds.IsEmpty())
        return nullptr;
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    const QualitySetting* quality = GetCurrentQualityLevel();
    Camera& camera = *data.cull.camera;
    const int type = light.GetType();

    // 2. Resolution, 3. cascades.
    data.resolutionShift = GetShadowResolutionShift(light.GetShadowResolution());
    data.cascadeCount = CalculateLightCascades(type, camera.GetOrthographic(), caps.hasScreenSpaceShadowPass,
                                               quality != nullptr ? quality->shadowCascades : 1, camera.GetNear(),
                                               data.cull.shadowDistance, data.splitDistances, data.splitFractions);
    for (int i = 0; i < kMaxShadowCascades; ++i)
        data.splitSpheres[i] = Vector4f(0, 0, 0, -std::numeric_limits<float>::infinity());
    // Clears what an earlier light may have left in the slots this light does not use.
    for (int i = data.cascadeCount; i < kMaxShadowCascades; ++i)
        for (float& v : shadowMatrices[i].m_Data)
            v = 0.0f;

    // 4. Size, 5. format.
    int width = CalculateShadowMapSize(type, data.cull.viewWidth, data.cull.viewHeight, activeLight.screenRect,
                                       data.resolutionShift, caps);
    int colorFormat = 1;
    bool cube = false;
    if (!ChooseShadowMapFormat(type, caps, GetShadowDeviceLimits(), colorFormat, cube))
        return nullptr;
    // Two cascades lie next to each other, so half the height keeps their tiles square: a width of
    // 2048 gives a height of 1024 and two tiles of 1024 by 1024. One or four cascades fill a
    // square map.
    int height = !cube && data.cascadeCount == 2 ? width / 2 : width;

    // 6. Memory, 7. too small.
    const int budget = CalculateShadowMapMemoryBudgetKB(caps.videoMemoryMB, 0, RenderTexture::GetRenderTextureMemoryStatistic());
    FitShadowMapToMemory(width, height, colorFormat, cube, budget);
    // FitShadowMapToMemory leaves a side below 5 when no size fits the budget, and that is caught
    // here.
    if (width < 5 || height < 5)
        return nullptr;

    // 8. The texture.
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture = pool->GetTempBuffer(width, height, 1, colorFormat, cube ? kTempBufferCube : 0u, 0, 1);
    if (texture == nullptr)
        return nullptr;
    // Format 3 is picked only where native shadow maps exist, whose hardware compares depths
    // before it blends. In the other formats bilinear filtering would average raw distances and
    // give false depths at edges.
    const bool bilinear = colorFormat == 3 &&
                          (caps.hasScreenSpaceShadowPass || light.GetShadows() == kLightShadowsSoft) &&
                          !GetShadowDeviceLimits().shadowMapFilteringUnusable;
    texture->SetFilterMode(bilinear ? 1 : 0);
    texture->ApplySettings();
    if (!texture->IsCreated() && !texture->Create())
    {
        pool->ReleaseTempBuffer(texture);
        return nullptr;
    }

    // 9. Casters.
    const SceneCullingParameters* parameters = data.cull.sceneCullParameters;
    // A setting of zero or more in data overrides the scene: 0 keeps lightmapped casters, other
    // values drop them. A negative one defers to the scene parameters, and without those nothing
    // is excluded.
    const bool excludeLightmapped = data.excludeLightmappedCasters >= 0
                                        ? data.excludeLightmappedCasters != 0
                                        : parameters != nullptr && parameters->excludeLightmappedShadowCasters != 0;
    MinMaxBox casterBounds;
    ShadowCasters casters(kMemTempAlloc);
    ShadowCasterParts parts(kMemTempAlloc);
    CullAndGatherShadowCasters(light, data.cull, excludeLightmapped, casterBounds, casters, parts);
    // This exit comes before any device state has been changed, so only the texture has to be
    // given back.
    if (casters.empty())
    {
        pool->ReleaseTempBuffer(texture);
        return nullptr;
    }

    // 10. No wireframe in shadow maps.
    GfxDevice& device = GetGfxDevice();
    // There is no return between here and step 14, so the old wireframe mode is restored on each
    // path.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    // Casters were found but without usable bounds. The receivers' box stands in, so that the
    // depth range has something to cover.
    if (casterBounds.IsEmpty())
        casterBounds = receiverBounds;
    const Matrix4x4f bias = ShadowBiasMatrix();
    bool drawn = true;

    if (type == kLightDirectional)
    {
        // 11. Cascades side by side in the map.
        ShadowCascadeInfo cascades[kMaxShadowCascades];
        const Matrix4x4f rotation = LightRotation(light);
        if (!CalculateDirectionalShadowCascades(data, rotation, casterBounds, receiverBounds, width, height, cascades))
        {
            // No slice of the view holds shadows: no map.
            drawn = false;
        }
        else
        {
            RenderTexture::SetActive(texture, 0, -1, 12);
            // The map is cleared once for all cascades, since they share it. Each one then limits
            // itself to its tile by the viewport.
            ClearShadowTarget();
            AssignCastersToCascades(casters, cascades, data.cascadeCount, rotation, data);
            int columns = 1;
            int rows = 1;
            GetShadowCascadeLayout(data.cascadeCount, columns, rows);
            for (int k = 0; k < data.cascadeCount; ++k)
            {
                const ShadowCascadeInfo& cascade = cascades[k];
                if (!cascade.hasContent)
                {
                    // Nothing is drawn for this cascade, so its tile keeps the clear value.
                    shadowMatrices[k].SetIdentity();
                    continue;
                }
                device.SetProjectionMatrix(cascade.projectionMatrix);
                device.SetViewMatrix(cascade.viewMatrix);
                // Read after SetProjectionMatrix, because it is the device's own form of that
                // matrix. Its z scale turns a distance along the light into depth: a bias of 0.2
                // with an m22 of -0.05 gives 0.01.
                const float m22 = device.GetDeviceProjectionMatrix()(2, 2);
                SetBuiltinVector(device, "kavra_LightShadowBias",
                                 Vector4f(-light.GetShadowSettings().m_Bias * m22, 1.0f, 0.0f, 0.0f));
                SetGlobalVector("_ShadowProjectionParams",
                                Vector4f(0.0f, cascade.projectionNear, cascade.projectionFar, 0.0f));
                // shadowMatrix maps the cascade to 0..1 and the tile matrix then squeezes that
                // into its part of the map, so the order matters. For cascade 3 of 4, x = 0.5
                // becomes 0.5 * 0.5 + 0.5 = 0.75.
                MultiplyMatrices4x4(GetShadowCascadeTileMatrix(k, data.cascadeCount), cascade.shadowMatrix,
                                    shadowMatrices[k]);
                int viewport[4];
                GetShadowCascadeViewport(k, data.cascadeCount, width, height, viewport);
                device.SetViewport(GfxRect{viewport[0], viewport[1], viewport[2], viewport[3]});
                RenderShadowCasters(k, casters, parts, data);
            }
        }
    }
    else if (type == kLightPoint)
    {
        // 12. Six faces of distances from the light.
        const Vector3f position = light.GetWorldPosition();
        const float range = light.GetRange();
        // w holds 1 / range, so a distance times w runs from 0 to 1 within the light's reach; a
        // range of 10 gives 0.1. A range of zero gives 0 instead of a division by zero.
        SetBuiltinVector(device, "_LightPositionRange",
                         Vector4f(position.x, position.y, position.z, range > 0.0f ? 1.0f / range : 0.0f));
        // With a range of 10 the near plane is 0.01, with 0.5 it is 0.005, so it stays well inside
        // small lights. The far plane lies one percent beyond the range, so casters right at its
        // edge are not clipped.
        const float nearPlane = std::min(range * 0.01f, 0.01f);
        const float farPlane = range * 1.01f;
        Matrix4x4f projection;
        // Six square views of 90 degrees meet at their edges and cover all directions around the
        // light.
        projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(texture, 0, face, 12);
            ClearShadowTarget();
            Matrix4x4f view;
            view.SetBasisTransposed(kCubeFaceAxes[face][0], kCubeFaceAxes[face][1], kCubeFaceAxes[face][2]);
            view.Translate(-position);
            device.SetProjectionMatrix(projection);
            device.SetViewMatrix(view);
            SetGlobalVector("_ShadowProjectionParams", Vector4f(0.0f, nearPlane, farPlane, 0.0f));
            Matrix4x4f faceClip;
            MultiplyMatrices4x4(projection, view, faceClip);
            Plane planes[6];
            ExtractProjectionPlanes(faceClip, planes);
            // Bit 0 is reused for each face to say "touches this face", which is why the masks are
            // rebuilt before each draw and the draw uses index 0. Only the first four planes are
            // tested.
            for (ShadowCasterRecord& caster : casters)
                caster.cascadeMask = IntersectAABBPlanes(caster.bounds, planes, 4) ? 1 : 0;
            RenderShadowCasters(0, casters, parts, data);
        }
        // A cube map is looked up by direction, so no projecting matrix is needed.
        shadowMatrices[0].SetIdentity();
    }
    else
    {
        // 13. One perspective view along the spot.
        RenderTexture::SetActive(texture, 0, -1, 12);
        ClearShadowTarget();
        // The light looks along its positive z axis, while the projection expects a view along
        // negative z. The flip is applied after the move into light space.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        Matrix4x4f view;
        MultiplyMatrices4x4(flip, light.GetWorldToLocalMatrix(), view);
        const float range = light.GetRange();
        // Tying the near plane to the range keeps far / near at 25 for lights of each size, and
        // with it the spread of depth precision. A range of 10 gives 0.4.
        const float nearPlane = range * 0.04f;
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), nearPlane, range);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        // The bias goes in unscaled here, unlike in the directional case, where it is multiplied
        // by the projection's z scale.
        SetBuiltinVector(device, "kavra_LightShadowBias", Vector4f(light.GetShadowSettings().m_Bias, 0.0f, 0.0f, 0.0f));
        Matrix4x4f clip;
        MultiplyMatrices4x4(projection, view, clip);
        MultiplyMatrices4x4(bias, clip, shadowMatrices[0]);
        SetGlobalVector("_ShadowProjectionParams", Vector4f(0.0f, nearPlane, range, 0.0f));
        // The masks are still as CullAndGatherShadowCasters filled them; only casters with bit 0
        // set are drawn.
        RenderShadowCasters(0, casters, parts, data);
    }

    // 14.
    device.SetWireframe(wireframe);
    if (!drawn)
    {
        ReleaseTexture(texture);
        return nullptr;
    }
    return texture;
}

// Returns the texture to use from now on. When the blur runs, source goes back to the pool and a
// new target is returned. When it cannot run, source itself comes back and still belongs to the
// caller. After the call only the returned texture may be used or released.
RenderTexture* BlurScreenSpaceShadows(RenderTexture* source, float cameraFar, float softness, float softnessFade)
{
    if (source == nullptr)
        return nullptr;
    static HiddenEffectMaterial s_Blur("Hidden/Shadow-ScreenBlur");
    static HiddenEffectMaterial s_BlurRotated("Hidden/Shadow-ScreenBlurRotated");
    // The rotated shader is preferred, and which one was found also decides how the offsets are
    // scaled below.
    Kavra::Material* material = s_BlurRotated.Get();
    const bool rotated = material != nullptr;
    if (!rotated)
        material = s_Blur.Get();
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    // Without a blur shader the collected shadows stay hard.
    if (material == nullptr || pool == nullptr)
        return source;

    // A far distance of zero or less would break the divisions below, so 1 takes its place. With a
    // far of 1000 and a fade of 1 the two parameters are 0.0002 and 0.004.
    const float far = cameraFar > 0.0f ? cameraFar : 1.0f;
    SetGlobalVector("kavra_ShadowBlurParams", Vector4f(0.2f / far, 4.0f / far * softnessFade, 0.0f, 0.0f));
    source->SetFilterMode(0);
    source->ApplySettings();

    RenderTexture* target = pool->GetTempBuffer(-1, -1, 0, 0, 0u, 0, 1);
    if (target == nullptr)
        return source;
    if (!target->IsCreated() && !target->Create())
    {
        pool->ReleaseTempBuffer(target);
        return source;
    }
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(target, 0, -1, 0);
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);

    // Without a render manager both sizes stay 0, which CalculateShadowBlurOffsets treats as the
    // smallest area, with a scale of 1.
    float viewportWidth = 0.0f;
    float viewportHeight = 0.0f;
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        viewportWidth = float(manager->GetCurrentViewport().width);
        viewportHeight = float(manager->GetCurrentViewport().height);
    }
    Vector4f offsets[8];
    CalculateShadowBlurOffsets(softness, rotated, viewportWidth, viewportHeight, source->GetTexelSizeX(),
                               source->GetTexelSizeY(), offsets);
    static const char* const kOffsetNames[8] = {"_BlurOffsets0", "_BlurOffsets1", "_BlurOffsets2", "_BlurOffsets3",
                                                "_BlurOffsets4", "_BlurOffsets5", "_BlurOffsets6", "_BlurOffsets7"};
    for (int i = 0; i < 8; ++i)
        SetGlobalVector(kOffsetNames[i], offsets[i]);
    material->SetTexture(ShaderPropertyName::Init("_MainTex"), source);
    {
        // The braces keep saved alive just for the quad, whose drawing replaces the matrices with
        // a full-screen set.
        SavedDeviceMatrices saved(device);
        device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 1.0f, 0.0f), 1.0f, 0);
        LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
        if (material->SetPass(0) != nullptr)
        {
            device.ImmediateBegin(kPrimitiveQuads);
            // In immediate mode a vertex takes the texture coordinate that is current when it is
            // issued, so each coordinate comes before its vertex.
            device.ImmediateTexCoordAll(0.0f, 0.0f, 0.0f);
            device.ImmediateVertex(0.0f, 0.0f, 0.0f);
            device.ImmediateTexCoordAll(1.0f, 0.0f, 0.0f);
            device.ImmediateVertex(1.0f, 0.0f, 0.0f);
            device.ImmediateTexCoordAll(1.0f, 1.0f, 0.0f);
            device.ImmediateVertex(1.0f, 1.0f, 0.0f);
            device.ImmediateTexCoordAll(0.0f, 1.0f, 0.0f);
            device.ImmediateVertex(0.0f, 1.0f, 0.0f);
            device.ImmediateEnd();
        }
    }
    device.SetWireframe(wireframe);
    // The material is static and outlives this call, so it must let go of source before the pool
    // can hand that texture to someone else.
    material->SetTexture(ShaderPropertyName::Init("_MainTex"), nullptr);
    pool->ReleaseTempBuffer(source);
    return target;
}
