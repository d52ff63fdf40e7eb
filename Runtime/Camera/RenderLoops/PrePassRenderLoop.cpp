/*
 * Renders a camera's objects with their lighting separated from their shading. RenderPrePass
 * drives the steps over one PrePassState: the base pass writes normals, depth and stencil bits,
 * RenderLighting accumulates the lights in a screen-sized buffer, and the final pass draws the
 * objects again with that buffer bound. The order is binding, since the lights test the stencil
 * bits of the base pass and cast shadows onto the receiver bounds it gathers. Objects without a
 * pre-pass sub-shader go to the leftovers list. Textures that outlive the call are queued on the
 * loop, whose prePass fields RenderPrePassCameraDepthTextures reads afterwards.
 */
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/LightSceneSettings.h"
#include "Runtime/Camera/Lighting/SHConstants.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/SubShader.h"

namespace
{
constexpr int kBuiltinHideFlags = 13;
constexpr int kDepthRenderTextureFormat = 1;
constexpr int kDefaultRenderTextureFormat = 7;
constexpr int kFilterPoint = 0;
// Two times the square root of pi, the inverse of the constant spherical harmonic (about 0.2821).
// A colour multiplied by it becomes the coefficient that evaluates back to that colour: 0.2 gives
// 0.709, and 0.709 * 0.2821 is 0.2 again.
constexpr float kTwoSqrtPi = 3.5449078f;

// The built-in materials and meshes of the pre-pass, looked up once; a material whose shader went away
// is made again on the next use.
struct PrePassResources
{
    PPtr<Kavra::Material> lighting;
    PPtr<Kavra::Material> collectShadows;
    PPtr<Kavra::Material> combine;
    PPtr<Shader> lightingShader, collectShader, combineShader;
    // Indexed directly by PrePassLightShape, so a shape that has a mesh needs a value below
    // kLightShapeNone.
    PPtr<Mesh> meshes[kLightShapeNone];
};

PrePassResources& Resources()
{
    static PrePassResources s_Resources;
    return s_Resources;
}

// The cached pair counts only while both objects are alive and the material still uses that
// shader. Otherwise the shader is found again and the material is kept if it already uses the
// shader found. Without a shader both entries are cleared and null is returned, so the next call
// searches anew.
Kavra::Material* HiddenMaterial(PPtr<Kavra::Material>& cached, PPtr<Shader>& cachedShader, const char* name,
                                const char* builtinFile)
{
    Kavra::Material* material = cached.Get();
    Shader* shader = cachedShader.Get();
    if (material != nullptr && shader != nullptr && material->GetShader() == shader)
        return material;
    shader = FindHiddenShader(name, builtinFile);
    if (shader == nullptr)
    {
        cached = nullptr;
        cachedShader = nullptr;
        return nullptr;
    }
    if (material == nullptr || material->GetShader() != shader)
        material = Kavra::Material::CreateMaterial(shader, kBuiltinHideFlags);
    cached = material;
    cachedShader = shader;
    return material;
}

Kavra::Material* LightingMaterial()
{
    PrePassResources& r = Resources();
    return HiddenMaterial(r.lighting, r.lightingShader, "Hidden/Internal-PrePassLighting",
                          "Internal-PrePassLighting.shader");
}

Kavra::Material* CombineMaterial()
{
    PrePassResources& r = Resources();
    return HiddenMaterial(r.combine, r.combineShader, "Hidden/Internal-CombineDepthNormals",
                          "Internal-CombineDepthNormals.shader");
}

// Null for a shape without a mesh, such as the quad; GetLightShapeMesh then returns null as well.
const char* LightShapeResourceName(PrePassLightShape shape)
{
    switch (shape)
    {
    case kLightShapeIcosahedron:
        return "icosahedron.fbx";
    case kLightShapeIcosphere:
        return "icosphere.fbx";
    case kLightShapePyramid:
        return "pyramid.fbx";
    default:
        return nullptr;
    }
}

// Builtin vectors by name when the device has one, else the global property sheet.
void SetGlobalVector(const char* name, const Vector4f& value)
{
    int index = -1;
    if (FindBuiltinVector(name, index))
    {
        GetGfxDevice().GetBuiltinParamValues().GetVector(index) = value;
        return;
    }
    if (Surfex::PropertySheet* sheet = Surfex::GetGlobalPropertySheet())
        sheet->SetVector(ShaderPropertyName::Init(name), value);
}

// A name the device does not list is ignored: unlike SetGlobalVector, this has no fallback to the
// property sheet.
void SetGlobalMatrix(const char* name, const Matrix4x4f& value)
{
    int index = -1;
    if (FindBuiltinMatrix(name, index))
        GetGfxDevice().GetBuiltinParamValues().GetMatrix(index) = value;
}

void SetGlobalFloat(const char* name, float value)
{
    if (Surfex::PropertySheet* sheet = Surfex::GetGlobalPropertySheet())
        sheet->SetFloat(ShaderPropertyName::Init(name), value);
}

void SetGlobalTexture(const char* name, Texture* texture)
{
    if (Surfex::PropertySheet* sheet = Surfex::GetGlobalPropertySheet())
        sheet->SetTexture(ShaderPropertyName::Init(name), texture);
}

// Alpha is not a colour value and passes through unconverted.
ColorRGBAf Linearised(const ColorRGBAf& color, bool linear)
{
    if (!linear)
        return color;
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b),
                      color.a);
}

bool CanRenderDepthTextures()
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.supportsRenderTextureFormat[kDepthRenderTextureFormat];
}

// A sub-shader already chosen for the object wins over the shader's pre-pass slot. The result -1
// means the object cannot be drawn by the pre-pass.
int PrePassSubShader(const RenderObject& object)
{
    if (object.subShaderIndex != -1)
        return object.subShaderIndex;
    const Surfex::RuntimeShader* runtime =
        object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->GetRenderPathSubShader(Surfex::kRenderPathSlotPrePass) : -1;
}

// Null for a missing runtime shader or a negative index. The base, separate depth and final passes
// all use this test, so they agree on which objects belong to the pre-pass.
const Surfex::SubShader* GetSubShader(const RenderObject& object, int index)
{
    const Surfex::RuntimeShader* runtime =
        object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr && index >= 0 ? runtime->GetSubShader(size_t(index)) : nullptr;
}

// Null when there is no pool or it has no texture to give. The caller then owns the texture and
// must either return it through ReleaseTemp or queue it on the loop.
RenderTexture* TempTexture(int width, int height, int depthFormat, int colorFormat, uint32_t flags)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture =
        pool->GetTempBuffer(width, height, depthFormat, colorFormat, flags, kRTReadWriteLinear, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(kFilterPoint);
    // Its surfaces are bound by handle: they must exist first (a device that cannot make them binds
    // nothing and the steps draw into whatever is bound).
    if (!texture->IsCreated())
        texture->Create();
    return texture;
}

void ReleaseTemp(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        pool->ReleaseTempBuffer(texture);
}

// The depth of the texture the camera draws into (the pre-pass always draws into one), else of its
// target buffers.
RenderSurfaceHandle CameraTargetDepth(const Camera& camera)
{
    if (const RenderTexture* target = camera.GetCurrentTargetTexture())
        return target->GetDepthSurfaceHandle();
    return camera.GetTargetDepthBuffer();
}

// The colour of the texture with the camera target's depth.
void BindColorWithCameraDepth(Camera& camera, RenderTexture* texture, uint32_t flags)
{
    RenderSurfaceHandle color = texture->GetColorSurfaceHandle();
    RenderTexture* owner = texture;
    RenderTexture::SetActive(1, &color, CameraTargetDepth(camera), &owner, 0, -1, flags);
}

// The extent is half the size of the bounds, so centre minus and plus extent are two opposite
// corners, enough to enclose the whole box.
void Grow(MinMaxBox& box, const AABB& bounds)
{
    box.Encapsulate(bounds.GetCenter() - bounds.GetExtent());
    box.Encapsulate(bounds.GetCenter() + bounds.GetExtent());
}

// A box that nothing was added to has its minimum at plus infinity and its maximum at minus
// infinity. The negated comparison also reports a box with NaN in it as empty.
bool IsEmpty(const MinMaxBox& box)
{
    return !(box.m_Min.x <= box.m_Max.x && box.m_Min.y <= box.m_Max.y && box.m_Min.z <= box.m_Max.z);
}

bool NearlyEqual(float a, float b, float tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

// The state one batch of statically batched objects shares.
struct PrePassBatchKey
{
    int transformType = 0;
    const Kavra::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    float invScale = 1.0f;
    float lodFade = 0.0f;
    uint32_t customHash = 0;
    int lightmapIndex = 255;
    Vector4f lightmapScaleOffset;
    bool valid = false;
};

PrePassBatchKey MakeBatchKey(const RenderObject& object, int subShader)
{
    const VisibleNode& node = *object.node;
    PrePassBatchKey key;
    key.transformType = node.transformType;
    key.material = object.material;
    key.shader = object.shader;
    key.subShader = subShader;
    key.invScale = node.invScale;
    key.lodFade = node.lodFade;
    key.customHash = node.renderer->GetCustomPropertiesHash();
    key.lightmapIndex = object.lightmapIndex;
    key.lightmapScaleOffset = node.renderer->GetLightmapScaleOffset();
    // Objects outside a static batch never continue a batch and are flushed one by one.
    key.valid = object.staticBatchIndex != 0;
    return key;
}

// Leaves out the lightmap fields, because the base pass sets no lightmaps. The key compared
// against is that of the batch's first object, so small differences in scale or fade cannot add up
// along a batch.
bool ContinuesBasePassBatch(const PrePassBatchKey& batch, const PrePassBatchKey& key)
{
    return batch.valid && key.valid && batch.transformType == key.transformType &&
           batch.material == key.material && batch.shader == key.shader && batch.subShader == key.subShader &&
           NearlyEqual(batch.invScale, key.invScale, 1e-6f) &&
           NearlyEqual(batch.lodFade, key.lodFade, 0.0625f) && batch.customHash == key.customHash;
}

// Adds the lightmap index and placement to the comparison, since SetupLightmaps runs once for the
// batch and not per object. The placement is compared bitwise, and LOD fades must agree within
// 1e-6 here instead of 1/16.
bool ContinuesFinalPassBatch(const PrePassBatchKey& batch, const PrePassBatchKey& key)
{
    return batch.valid && key.valid && batch.transformType == key.transformType &&
           batch.material == key.material && batch.shader == key.shader && batch.subShader == key.subShader &&
           batch.lightmapIndex == key.lightmapIndex &&
           std::memcmp(&batch.lightmapScaleOffset, &key.lightmapScaleOffset, sizeof(Vector4f)) == 0 &&
           NearlyEqual(batch.invScale, key.invScale, 1e-6f) &&
           NearlyEqual(batch.lodFade, key.lodFade, 1e-6f) && batch.customHash == key.customHash;
}

// Objects that can be batched are collected. Another kind of renderer draws at once, so the batch
// is flushed first to keep the drawing order. The channels are dereferenced on that path and must
// not be null.
void DrawObject(BatchRenderer& batch, RenderObject& object, const VertexChannelBindings* channels)
{
    VisibleNode& node = *object.node;
    if (auto* batchable = dynamic_cast<IBatchableRenderer*>(node.renderer))
        batch.Add(batchable, object.subsetIndex, channels, node.worldMatrix, node.transformType);
    else
    {
        batch.Flush();
        SetWorldMatrixAndType(GetGfxDevice(), node.worldMatrix, node.transformType);
        node.renderer->Render(object.subsetIndex, *channels);
    }
}

// The per-call state of one pre-pass render.
struct PrePassState
{
    RenderLoop& loop;
    Camera& camera;
    RenderObjectList& objects;
    // Positions in the object list. They are filled with 0 to n - 1 while the list itself gets
    // sorted, so walking them follows the sorted order.
    DynamicArray<int> order{kMemDynamicArray};
    LayerStencilTable stencilTable{};
    // Encloses the shadow receivers met by the base pass. While it is empty, no shadow map is
    // rendered.
    MinMaxBox receiverBounds;
    Vector4f fade{0, 0, 0, 0};
    bool hdr = false;
    bool linear = false;
    bool dualLightmaps = false;
    RenderTexture* normals = nullptr;
    RenderTexture* lightBuffer = nullptr;
    // Starts as the normals texture and is replaced when a depth texture of its own is made;
    // depthIsSeparate tells the two cases apart.
    RenderTexture* depthTexture = nullptr;
    bool depthIsSeparate = false;
    RenderTexture* mainShadowTexture = nullptr;
    // Set by RenderLighting before its first light. Rendering a shadow map changes view and
    // projection, which are then put back from here.
    Matrix4x4f savedView, savedProjection, savedWorld;

    PrePassState(RenderLoop& l, RenderObjectList& o) : loop(l), camera(l.camera), objects(o) {}
};

// Draws the area a light can reach: a mesh in world space for point and spot lights, or a quad in
// screen space. The caller has already set the pass and the stencil, raster and depth states, so
// one function serves both the marking and the lighting draws.
void DrawLightShape(PrePassState& state, const ActiveLight& light, const Vector3f& lightPosition,
                    const Matrix4x4f& lightToWorld, bool asQuad, const VertexChannelBindings* channels)
{
    GfxDevice& device = GetGfxDevice();
    const PrePassLightShape shape = ChoosePrePassLightShape(light, asQuad);
    const float range = light.light->GetRange();
    if (shape == kLightShapeIcosahedron || shape == kLightShapeIcosphere || shape == kLightShapePyramid)
    {
        Mesh* mesh = GetLightShapeMesh(shape);
        if (mesh == nullptr || channels == nullptr)
            return;
        Matrix4x4f matrix;
        if (shape == kLightShapePyramid)
        {
            const float cotangent = light.light->GetCotanHalfSpotAngle();
            // The pyramid's base corners lie at ±1 for z = 1, so its sides scale with range times
            // the tangent of the half angle. A range of 10 with a half angle of 30 degrees
            // (cotangent 1.732) gives 5.77, one of 45 degrees gives 10. A zero cotangent falls
            // back to the range.
            const float side = cotangent != 0.0f ? range / cotangent : range;
            matrix = lightToWorld;
            matrix.Scale(Vector3f(side, side, range));
        }
        else
        {
            // The mesh encloses a unit sphere, so position and range suffice; the light's rotation
            // makes no difference to a sphere.
            matrix.SetTranslate(lightPosition);
            matrix.Scale(Vector3f(range, range, range));
        }
        DrawMeshWithMatrix(*channels, *mesh, matrix, -1, 0);
        return;
    }
    // The quad over the light's screen rectangle; each corner carries the camera-space position of its
    // viewport point just beyond the near plane.
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    LoadFullScreenOrthoMatrix(true, device, 0.0f, state.camera.GetFar());
    const Rectf& r = light.screenRect;
    const float depth = state.camera.GetNear() * 1.001f;
    const float corners[4][2] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    device.ImmediateBegin(kPrimitiveQuads);
    for (const auto& corner : corners)
    {
        const Vector3f ray = state.camera.ViewportToCameraPoint(Vector3f(corner[0], corner[1], depth));
        device.ImmediateTexCoordAll(ray.x, ray.y, -ray.z);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
}

// Builds the matrix from world space to the light's cookie coordinates. A light that is neither
// directional nor spot gets its plain world-to-light matrix.
Matrix4x4f LightMatrix0(const Light& light)
{
    const Matrix4x4f& worldToLight = light.GetWorldToLocalMatrix();
    Matrix4x4f result = worldToLight;
    if (light.GetType() == kLightDirectional)
    {
        // Centres the cookie on the light's axis and lets it span GetCookieSize units: with size
        // 10, a light-space x of -5 maps to 0 and 5 maps to 1. A zero size counts as 1 to avoid
        // the division.
        const float size = light.GetCookieSize() != 0.0f ? 1.0f / light.GetCookieSize() : 1.0f;
        Matrix4x4f t;
        t.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        t.Scale(Vector3f(size, size, 0.0f));
        MultiplyMatrices4x4(t, worldToLight, result);
    }
    else if (light.GetType() == kLightSpot)
    {
        Matrix4x4f t;
        t.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        Matrix4x4f p;
        p.SetIdentity();
        const float cotangent = light.GetCotanHalfSpotAngle();
        const float n = 0.0f, f = light.GetRange();
        // With the offset t and the scale s, a light-space point ends up, after division by w, at
        // 0.5 + 0.5 * cotangent * x / z, and likewise for y. With a 45 degree half angle, x = z
        // lands on 1, x = 0 on 0.5 and x = -z on 0, so the cone just fits the cookie.
        p(0, 0) = cotangent;
        p(1, 1) = cotangent;
        p(2, 2) = (n + f) / (n - f);
        p(2, 3) = 2.0f * n * f / (n - f);
        p(3, 2) = -1.0f;
        p(3, 3) = 0.0f;
        Matrix4x4f s;
        // The negative scale cancels the negative w that the projection yields for points in front
        // of the light, which would otherwise mirror the cookie.
        s.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        Matrix4x4f tp, tps;
        MultiplyMatrices4x4(t, p, tp);
        MultiplyMatrices4x4(tp, s, tps);
        MultiplyMatrices4x4(tps, worldToLight, result);
    }
    return result;
}

// Renders the light's shadow map for the lighting pass; null when the light draws unshadowed. The main
// directional light's screen-space collection is the shadow kit's; until it is there the lighting
// shader samples the light's own map as the forward loop's receivers do.
RenderTexture* RenderPrePassLightShadows(PrePassState& state, const ActiveLight& active, bool isMainLight,
                                         int qualityShadows)
{
    const Light& light = *active.light;
    // No map is rendered for a light without shadow casting data, for an empty receiver box or
    // with shadows turned off in the quality settings.
    if (active.shadowedLight == nullptr || IsEmpty(state.receiverBounds) || qualityShadows == 0)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    // Quality level 1 overrides the light's own choice and uses shadow type 1 for all lights.
    const int shadowType = qualityShadows == 1 ? 1 : light.GetShadows();
    device.SetViewMatrix(state.loop.worldToCamera);
    device.ResetActiveSurfacesClearedFlag();
    Matrix4x4f worldToShadow;
    RenderTexture* shadowMap = RenderLightShadowMap(state.loop, active, state.receiverBounds, isMainLight,
                                                    state.dualLightmaps, worldToShadow);
    if (shadowMap == nullptr)
    {
        ResetShadowKeywords();
        return nullptr;
    }
    SetupShadowReceiver(state.camera, light, shadowMap, worldToShadow, false);
    // The first component is the share of light left in full shadow: a strength of 0.8 leaves 0.2.
    // RenderLight writes the vector again before each lighting draw, then with the fade values.
    SetGlobalVector("_LightShadowData", Vector4f(1.0f - light.GetShadowStrength(), 0.0f, 0.0f, 0.0f));
    SetShadowKeywords(active.type, shadowType, false, AreSoftShadowsEnabled());
    if (Kavra::Material* lighting = LightingMaterial())
        lighting->SetTexture(ShaderPropertyName::Init("_ShadowMapTexture"), shadowMap);
    // The shadow map took over the render target and the matrices, so the light buffer and the
    // camera's matrices come back before the light is drawn. RenderLight has created the light
    // buffer by the time it calls this.
    BindColorWithCameraDepth(state.camera, state.lightBuffer, 4);
    device.SetViewMatrix(state.savedView);
    device.SetProjectionMatrix(state.savedProjection);
    return shadowMap;
}

// Adds one light to the light buffer: sets the shader's light values, renders the shadow map,
// marks the volume in the stencil where that is possible, then draws the light's shape once per
// planned pass. The shadow map comes before the marking because it switches the render target and
// the matrices.
void RenderLight(PrePassState& state, const ActiveLight& active, bool isMainLight, int qualityShadows,
                 Kavra::Material* lighting)
{
    GfxDevice& device = GetGfxDevice();
    const Light& light = *active.light;
    const int lightmapping = active.lightmapMode;
    Matrix4x4f lightToWorld;
    // A matrix that cannot be inverted is replaced by the identity, which places the light at the
    // origin looking along z.
    if (!InvertMatrix4x4Full(light.GetWorldToLocalMatrix(), lightToWorld))
        lightToWorld.SetIdentity();
    // The last column of light-to-world is the light's position and the third its forward axis.
    const Vector3f lightPosition(lightToWorld(0, 3), lightToWorld(1, 3), lightToWorld(2, 3));
    const Vector3f lightDirection(lightToWorld(0, 2), lightToWorld(1, 2), lightToWorld(2, 2));

    // Created by the first light that gets here, so a camera without lights allocates no full-size
    // buffer. If the pool has none, this light is left out and the next one tries again.
    if (state.lightBuffer == nullptr)
    {
        const int format = state.hdr ? device.GetDefaultHDRRTFormat() : 0;
        state.lightBuffer = TempTexture(0, 0, 0, format, 0);
        if (state.lightBuffer == nullptr)
            return;
        BindColorWithCameraDepth(state.camera, state.lightBuffer, 4);
        // The clear colour has to stand for no light: black in HDR, white otherwise, the same pair
        // RenderFinalPass uses for its substitute texture.
        device.Clear(kGfxClearColor, state.hdr ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    }

    light.SetLightKeyword();
    const ColorRGBAf color = Linearised(light.GetColor(), state.linear);
    // The shader receives twice the intensity: white at intensity 0.5 arrives as 1.0.
    const float scale = light.GetIntensity() * 2.0f;
    const Vector4f lightColor(color.r * scale, color.g * scale, color.b * scale, color.a * scale);
    SetGlobalMatrix("_LightMatrix0", LightMatrix0(light));

    Texture* cookie = light.GetCookie().Get();
    // A spot light needs a cookie to shape its cone, so one without gets the default cookie.
    if (cookie == nullptr && active.type == kLightSpot)
        cookie = GetDefaultSpotCookie();
    lighting->SetTexture(ShaderPropertyName::Init("_LightTexture0"), cookie);

    const bool volumeType = active.type == kLightSpot || active.type == kLightPoint;
    // A volume that crosses both the near and the far plane has front and back faces that may be
    // clipped, so neither set covers all its pixels. The quad over its screen rectangle does. A
    // directional light has no volume at all.
    const bool asQuad = (active.intersectsNear && active.intersectsFar) || active.type == kLightDirectional;
    SetGlobalFloat("_LightAsQuad", asQuad ? 1.0f : 0.0f);
    const float range = light.GetRange();
    // The inverse squared range lets the shader scale a squared distance to 0..1: a range of 10
    // gives 0.01. A zero range gives 0 instead of a division by zero.
    SetGlobalVector("_LightPos", Vector4f(lightPosition.x, lightPosition.y, lightPosition.z,
                                          range != 0.0f ? 1.0f / (range * range) : 0.0f));
    SetGlobalVector("_LightDir", Vector4f(lightDirection.x, lightDirection.y, lightDirection.z, 0.0f));
    SetGlobalVector("_LightColor", lightColor);
    lighting->SetTexture(ShaderPropertyName::Init("_LightTextureB0"), GetAttenuationTexture());

    RenderTexture* shadowTexture = RenderPrePassLightShadows(state, active, isMainLight, qualityShadows);

    // Collects the stencil bits of the layers that this light's culling mask leaves out. If layer
    // 5 is left out and the table gives it bit 3, the result contains 8. Layers whose table entry
    // is -1 add nothing.
    int excludedBits = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((light.GetCullingMask() & (1u << layer)) == 0 &&
            state.stencilTable[kLayerStencilFirstLayer + layer] >= 0)
            excludedBits |= 1 << state.stencilTable[kLayerStencilFirstLayer + layer];

    PrePassLightPass passes[2];
    const int passCount = PlanPrePassLightPasses(lightmapping, state.dualLightmaps, excludedBits, passes);

    // Marking counts faces on both sides of the volume, so it needs a volume that neither the near
    // nor the far plane cuts. It is limited to lights with lightmap mode 0, which are lit in a
    // single pass.
    const bool markVolume =
        lightmapping == 0 && volumeType && !active.intersectsNear && !active.intersectsFar;
    const Matrix4x4f identity = Matrix4x4f::Identity();
    if (markVolume)
    {
        const VertexChannelBindings* channels = nullptr;
        if (Kavra::Material* standard = Kavra::Material::GetDefaultMaterial())
            channels = standard->SetPass(0);
        // Without the default material the lighting pass's program draws the marks (colour writes are
        // off either way).
        if (channels == nullptr)
            channels = lighting->SetPass(0);
        BlendStateDesc blend = BlendStateDesc::Default();
        // Only the stencil matters in this draw, so nothing is written to the light buffer.
        blend.renderTargetWriteMask = 0;
        device.SetBlendState(device.CreateBlendState(blend), 0.0f);
        RasterStateDesc raster = RasterStateDesc::Default();
        // Front and back faces both have to reach the depth test for the inversions below to pair
        // up.
        raster.cullMode = kCullOff;
        device.SetRasterState(device.CreateRasterState(raster));
        device.SetDepthState(device.CreateDepthState(DepthStateDesc{false, kFuncLEqual}));
        StencilStateDesc stencil = StencilStateDesc::Default();
        stencil.stencilEnable = true;
        stencil.readMask = 255;
        stencil.writeMask = kPrePassStencilLightVolume;
        stencil.stencilFuncFront = stencil.stencilFuncBack = excludedBits != 0 ? kFuncNotEqual : kFuncAlways;
        // A face behind the scene's surface fails the depth test and inverts the volume bit. A
        // surface inside the volume hides just the back face: one inversion, marked. One in front
        // of the volume hides both faces: two inversions, unmarked. One behind the volume hides
        // neither and stays unmarked.
        stencil.stencilZFailOpFront = stencil.stencilZFailOpBack = kStencilOpInvert;
        device.SetStencilState(device.CreateStencilState(stencil), excludedBits | kPrePassClassRealtime);
        device.SetWorldMatrix(identity);
        DrawLightShape(state, active, lightPosition, lightToWorld, asQuad, channels);
        // Colour writes come back with the next pass's blend state.
        BlendStateDesc writes = BlendStateDesc::Default();
        device.SetBlendState(device.CreateBlendState(writes), 0.0f);
    }

    // The material's second pass is used for HDR when it has one.
    const int shaderPass = state.hdr && lighting->GetPassCount() > 1 ? 1 : 0;
    // Holds the light left in shadow, one minus the shadow strength, and not the strength itself.
    const float strength = 1.0f - light.GetShadowStrength();
    for (int i = 0; i < passCount; ++i)
    {
        // The z and w fade values go to the shadow data in the first pass, and in each pass of a
        // light with lightmap mode 0. The second pass of a lightmapped light gives them to the
        // lightmap fade instead, and the vector left over gets zeros.
        if (i == 0 || lightmapping == 0)
        {
            SetGlobalVector("kavra_LightmapFade", Vector4f(state.fade.x, state.fade.y, 0.0f, 0.0f));
            SetGlobalVector("_LightShadowData", Vector4f(strength, state.fade.y, state.fade.z, state.fade.w));
        }
        else
        {
            SetGlobalVector("kavra_LightmapFade", state.fade);
            SetGlobalVector("_LightShadowData", Vector4f(strength, state.fade.y, 0.0f, 0.0f));
        }
        const VertexChannelBindings* channels = lighting->SetPass(shaderPass);
        StencilStateDesc stencil = StencilStateDesc::Default();
        stencil.stencilEnable = true;
        stencil.stencilFuncFront = stencil.stencilFuncBack = kFuncEqual;
        stencil.writeMask = 255;
        // The comparison sees just the bits in the read mask. Excluded layers are in the mask but
        // not in the reference, so pixels that carry such a layer's bit fail and stay unlit.
        stencil.readMask = uint8_t(passes[i].readMask);
        int reference = kPrePassStencilDrawn + passes[i].extraRef;
        // Adds the volume bit to mask and reference, so that marked pixels alone are lit. All
        // three outcomes zero the bit, and the narrowed write mask protects the others: the next
        // light finds the bit cleared and the object classes intact.
        if (markVolume)
        {
            stencil.stencilPassOpFront = stencil.stencilPassOpBack = kStencilOpZero;
            stencil.stencilFailOpFront = stencil.stencilFailOpBack = kStencilOpZero;
            stencil.stencilZFailOpFront = stencil.stencilZFailOpBack = kStencilOpZero;
            stencil.writeMask = kPrePassStencilLightVolume;
            stencil.readMask = uint8_t(stencil.readMask | kPrePassStencilLightVolume);
            reference |= kPrePassStencilLightVolume;
        }
        device.SetStencilState(device.CreateStencilState(stencil), reference);
        // When the volume reaches through the near plane, its front faces may be clipped away. The
        // back faces are drawn instead, with the depth test reversed, which lights surfaces lying
        // in front of them. Otherwise the front faces light what lies behind them.
        const bool insideOut = volumeType && active.intersectsNear && !active.intersectsFar;
        RasterStateDesc raster = RasterStateDesc::Default();
        raster.cullMode = insideOut ? kCullFront : kCullBack;
        device.SetRasterState(device.CreateRasterState(raster));
        device.SetDepthState(
            device.CreateDepthState(DepthStateDesc{false, insideOut ? kFuncGreater : kFuncLEqual}));
        device.SetWorldMatrix(identity);
        DrawLightShape(state, active, lightPosition, lightToWorld, asQuad, channels);
    }

    if (shadowTexture != nullptr)
    {
        // The keywords are global and would carry over to the next light.
        ResetShadowKeywords();
        // The main light's map is kept for use after the lighting; other lights return theirs at
        // once, so the following light can reuse the texture.
        if (isMainLight)
            state.mainShadowTexture = shadowTexture;
        else
            ReleaseTemp(shadowTexture);
    }
}

// Draws the lights one after another into the light buffer, the main directional light last, and
// leaves the device's matrices and wireframe mode as it found them. On return the light buffer
// exists unless the pool could not supply one.
void RenderLighting(PrePassState& state)
{
    GfxDevice& device = GetGfxDevice();
    const QualitySetting* quality = GetCurrentQualityLevel();
    const int qualityShadows = quality != nullptr ? quality->shadows : 0;
    const Vector3f grow(0.01f, 0.01f, 0.01f);
    // A single flat receiver would give a box without thickness; widening it by 0.01 on each side
    // gives the shadow setup a box with volume.
    if (!IsEmpty(state.receiverBounds))
    {
        state.receiverBounds.m_Min = state.receiverBounds.m_Min - grow;
        state.receiverBounds.m_Max = state.receiverBounds.m_Max + grow;
    }
    Kavra::Material* lighting = LightingMaterial();

    if (CanRenderDepthTextures())
    {
        RenderTexture* depth = state.depthTexture;
        if (Surfex::PropertySheet* sheet = Surfex::GetGlobalPropertySheet())
        {
            // A separate depth texture is bound for the shaders here; without one, the normals
            // texture below has to serve.
            if (depth != nullptr && state.depthIsSeparate)
                sheet->SetTexture(ShaderPropertyName::Init("_CameraDepthTexture"), depth);
            sheet->SetTexture(ShaderPropertyName::Init("_CameraNormalsTexture"), state.normals);
        }
    }

    const bool wireframe = device.GetWireframe();
    // The light shapes have to fill their pixels, or a wireframe view would light nothing but
    // edges.
    device.SetWireframe(false);
    device.SetNormalizationBackface(0, false);
    StencilStateDesc offDesc = StencilStateDesc::Default();
    offDesc.stencilEnable = false;
    const DeviceStencilState* stencilOff = device.CreateStencilState(offDesc);
    // Has to precede the first light: RenderPrePassLightShadows restores view and projection from
    // these after rendering a map.
    state.savedView = device.GetViewMatrix();
    state.savedProjection = device.GetProjectionMatrix();
    state.savedWorld = device.GetWorldMatrix();
    device.SetWorldMatrix(Matrix4x4f::Identity());

    const CullResults* results = state.loop.cullResults;
    if (lighting != nullptr && results != nullptr)
    {
        const ActiveLights& lights = results->activeLights;
        const ActiveLight* mainLight = nullptr;
        // The flag alone does not decide: the first entry must also be directional. Otherwise no
        // light is singled out and the first entry is drawn with the rest.
        if (lights.hasMainLight && !lights.lights.empty() && lights.lights[0].type == kLightDirectional)
            mainLight = &lights.lights[0];
        for (const ActiveLight& active : lights.lights)
        {
            // The main light is recognised by its address in the list, so it is not drawn twice.
            if (&active == mainLight || !active.visibleOnScreen || active.light == nullptr)
                continue;
            RenderLight(state, active, false, qualityShadows, lighting);
        }
        if (mainLight != nullptr && mainLight->light != nullptr)
        {
            RenderLight(state, *mainLight, true, qualityShadows, lighting);
            state.loop.QueueTempTexture(state.mainShadowTexture);
        }
    }

    ResetShadowKeywords();
    // The final pass reads this value next, so what the last light left there must be replaced.
    // Without dual lightmaps z and w are fixed at 1.
    SetGlobalVector("kavra_LightmapFade",
                    Vector4f(state.fade.x, state.fade.y, state.dualLightmaps ? state.fade.z : 1.0f,
                             state.dualLightmaps ? state.fade.w : 1.0f));
    device.SetStencilState(stencilOff, 0);

    if (state.lightBuffer == nullptr)
    {
        // No light: a small buffer that means "no light" for the final pass.
        state.lightBuffer = TempTexture(16, 16, 0, state.hdr ? device.GetDefaultHDRRTFormat() : 0, 0);
        if (state.lightBuffer != nullptr)
        {
            RenderTexture::SetActive(state.lightBuffer);
            device.Clear(kGfxClearColor, state.hdr ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1), 1.0f,
                         0);
            device.ResetSurfaceClearedFlag(CameraTargetDepth(state.camera));
        }
    }
    device.SetViewMatrix(state.savedView);
    device.SetProjectionMatrix(state.savedProjection);
    device.SetWorldMatrix(state.savedWorld);
    device.SetWireframe(wireframe);
}

// Draws the pre-pass objects' base passes into the normals texture with the camera's depth, and
// stamps each visible pixel with its object's stencil reference. On the way it grows the receiver
// bounds and sorts out the leftovers, in list order.
void RenderBasePass(PrePassState& state, RenderObjectList& leftovers)
{
    GfxDevice& device = GetGfxDevice();
    StencilStateDesc desc = StencilStateDesc::Default();
    desc.stencilEnable = true;
    desc.readMask = 255;
    desc.writeMask = kPrePassStencilWriteMask;
    // The reference is written wherever the depth test passes and kept elsewhere, so in the end a
    // pixel carries the bits of the frontmost object.
    desc.stencilFuncFront = desc.stencilFuncBack = kFuncAlways;
    desc.stencilPassOpFront = desc.stencilPassOpBack = kStencilOpReplace;
    desc.stencilFailOpFront = desc.stencilFailOpBack = kStencilOpKeep;
    desc.stencilZFailOpFront = desc.stencilZFailOpBack = kStencilOpKeep;
    const DeviceStencilState* stencil = device.CreateStencilState(desc);

    // With these clear flags the depth already in the camera's target stays, and just colour is
    // cleared. Otherwise depth and stencil start afresh as well.
    const bool keepDepth = state.camera.GetClearFlags() == 4;
    state.normals = TempTexture(0, 0, 0, kDefaultRenderTextureFormat, 0);
    if (state.normals != nullptr)
    {
        BindColorWithCameraDepth(state.camera, state.normals, keepDepth ? 4 : 12);
        // The lighting and the later steps still read this texture, so it is handed to the loop
        // instead of being released here.
        state.loop.QueueTempTexture(state.normals);
    }
    if (keepDepth)
        device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    else
        device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(state.loop.worldToCamera);

    LightProbes* probes = GetLightProbes();
    // With dual lightmaps, probes do not count here: PrePassClassBits then puts every object
    // without a lightmap in the realtime class.
    const bool probesUsable = probes != nullptr && AreLightProbesUsable() && !state.dualLightmaps;
    const ShadowCullData* shadowData = state.loop.shadowCullData;
    const float shadowDistance = shadowData != nullptr ? shadowData->shadowDistance : 0.0f;
    const Matrix4x4f& w2c = state.loop.worldToCamera;

    BatchRenderer batch;
    PrePassBatchKey batchKey;
    int batchCount = 0;
    int lastPass = -1;
    int lastRef = -1;
    const Kavra::Material* lastMaterial = nullptr;
    const VertexChannelBindings* channels = nullptr;
    for (int index : state.order)
    {
        RenderObject& object = state.objects[size_t(index)];
        VisibleNode& node = *object.node;
        BaseRenderer& renderer = *node.renderer;
        const int subShaderIndex = PrePassSubShader(object);
        const Vector3f& extents = node.worldAABB.GetExtent();
        // The view depth of the nearest point of the object's box: the box's half size along the
        // view axis is subtracted. Looking along z, a depth of 50 and an extent of 2 give 48, so
        // with a shadow distance of 49 the object still counts as within reach.
        const float nearest =
            object.negViewDepth - (std::fabs(w2c(2, 0)) * extents.x + std::fabs(w2c(2, 1)) * extents.y +
                                   std::fabs(w2c(2, 2)) * extents.z);
        const bool beyondShadows =
            shadowData != nullptr && object.negViewDepth > shadowDistance && nearest > shadowDistance;
        const bool receives = !beyondShadows && renderer.GetReceiveShadows();
        const Surfex::SubShader* subShader = GetSubShader(object, subShaderIndex);
        if (subShader == nullptr)
        {
            // Leftovers can receive shadows too, so they widen the receiver bounds even though
            // they are not drawn here.
            if (receives)
                Grow(state.receiverBounds, node.worldAABB);
            leftovers.push_back(object);
            continue;
        }
        const PrePassBatchKey key = MakeBatchKey(object, subShaderIndex);
        const bool continues = ContinuesBasePassBatch(batchKey, key);
        if (!continues)
        {
            // Objects collected so far are drawn before the state they depend on changes.
            batch.Flush();
            batchKey = key;
            batchCount = 0;
        }
        ++batchCount;
        SetObjectScaleAndLODFade(device, node.lodFade, node.invScale);
        renderer.ApplyPropertyBlockToMaterial(*object.material, object.shader, subShaderIndex);
        const int classBits = PrePassClassBits(renderer.IsLightmapped(), probesUsable,
                                               renderer.GetRendererType() == kRendererIntermediate,
                                               renderer.GetUseLightProbes());
        const int reference =
            PrePassBaseStencilRef(classBits, beyondShadows, renderer.GetLayer(), state.stencilTable);
        for (int p = 0; p < subShader->GetPassCount(); ++p)
        {
            const Surfex::Pass* pass = subShader->GetPass(size_t(p));
            if (pass == nullptr || pass->GetLightMode() != Surfex::kLightModePrePassBase)
                continue;
            // A new pass, reference or material changes device state, so the pending objects must
            // go out under the old one.
            if (p != lastPass || reference != lastRef || object.material != lastMaterial)
                batch.Flush();
            // The pass is applied again unless the object continues the batch with the same pass
            // and reference. In a sub-shader with two base passes the pass number alternates, so
            // the state is set for each of them.
            if (!(continues && batchCount > 1) || p != lastPass || reference != lastRef)
            {
                device.SetStencilState(stencil, reference);
                channels = object.material->SetPassWithShader(p, object.shader, subShaderIndex);
            }
            lastPass = p;
            lastRef = reference;
            lastMaterial = object.material;
            if (receives)
                Grow(state.receiverBounds, node.worldAABB);
            if (channels != nullptr)
                DrawObject(batch, object, channels);
        }
        // The next object sets its own scale, fade and properties on the device, so an object
        // outside a static batch cannot wait.
        if (object.staticBatchIndex == 0)
            batch.Flush();
    }
    batch.Flush();
}

// OpenGL ES 2.0: the pre-pass objects once more into a depth texture of their own.
void RenderSeparateDepth(PrePassState& state)
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture* depth = TempTexture(0, 0, 2, kDepthRenderTextureFormat, 0);
    if (depth == nullptr)
        return;
    RenderTexture::SetActive(depth);
    state.loop.QueueTempTexture(depth);
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(state.loop.worldToCamera);
    for (int index : state.order)
    {
        RenderObject& object = state.objects[size_t(index)];
        const int subShaderIndex = PrePassSubShader(object);
        const Surfex::SubShader* subShader = GetSubShader(object, subShaderIndex);
        if (subShader == nullptr)
            continue;
        VisibleNode& node = *object.node;
        SetObjectScaleAndLODFade(device, node.lodFade, node.invScale);
        node.renderer->ApplyPropertyBlockToMaterial(*object.material, object.shader, subShaderIndex);
        for (int p = 0; p < subShader->GetPassCount(); ++p)
        {
            const Surfex::Pass* pass = subShader->GetPass(size_t(p));
            if (pass == nullptr || pass->GetLightMode() != Surfex::kLightModePrePassBase)
                continue;
            const VertexChannelBindings* channels =
                object.material->SetPassWithShader(p, object.shader, subShaderIndex);
            if (channels == nullptr)
                continue;
            SetWorldMatrixAndType(device, node.worldMatrix, node.transformType);
            node.renderer->Render(object.subsetIndex, *channels);
        }
    }
    state.depthTexture = depth;
    state.depthIsSeparate = true;
}

// Draws the pre-pass objects a second time, now into the camera's target, with the light buffer,
// lightmaps, probes and ambient light available to their final passes. It relies on RenderLighting
// having filled the light buffer.
void RenderFinalPass(PrePassState& state)
{
    GfxDevice& device = GetGfxDevice();
    // The lighting left other surfaces bound; this makes the camera's target current again.
    state.camera.SetupRender(kRenderFlagSetupTarget);
    RenderTexture* target = state.camera.GetCurrentTargetTexture();
    // The hardware encodes to sRGB on write for an LDR image in linear colour space, and only when
    // the target is the back buffer or a texture read as sRGB. It is turned off again at the end.
    device.SetSRGBWrite(!state.hdr && state.linear && (target == nullptr || target->GetSRGBReadWrite()));
    state.camera.Clear(true);

    Texture* buffer = state.lightBuffer;
    // Stands in for the light buffer when the pool had none: the texture that means no light.
    if (buffer == nullptr)
        buffer =
            state.hdr ? static_cast<Texture*>(GetBlackTexture()) : static_cast<Texture*>(GetWhiteTexture());
    if (Surfex::PropertySheet* sheet = Surfex::GetGlobalPropertySheet())
        sheet->SetTextureWithScaleAndOffset(ShaderPropertyName::Init("_LightBuffer"), buffer, 1.0f, 1.0f,
                                            0.0f, 0.0f);
    // The index is looked up once per process. The keyword is set explicitly both ways because it
    // is global and an earlier camera may have left it on.
    static const int hdrKeyword = GetShaderKeywordIndex("HDR_LIGHT_PREPASS_ON");
    if (state.hdr)
        EnableShaderKeyword(GetGlobalShaderKeywords(), hdrKeyword);
    else
        DisableShaderKeyword(GetGlobalShaderKeywords(), hdrKeyword);

    const RenderSettings* settings = GetRenderSettingsPtr();
    const ColorRGBAf ambient =
        settings != nullptr ? Linearised(settings->GetAmbientLight(), state.linear) : ColorRGBAf(0, 0, 0, 0);
    // Ambient light is the same from all directions, so it goes into the constant term of the
    // spherical harmonics, one coefficient per colour channel.
    const float ambientSH[3] = {ambient.r * kTwoSqrtPi, ambient.g * kTwoSqrtPi, ambient.b * kTwoSqrtPi};
    LightProbes* probes = GetLightProbes();
    const bool haveProbes = probes != nullptr && AreLightProbesUsable();
    const LightmapSet lightmaps = GetSceneLightmaps();

    BatchRenderer batch;
    PrePassBatchKey batchKey;
    int batchCount = 0;
    int lastPass = -1;
    const VertexChannelBindings* channels = nullptr;
    for (int index : state.order)
    {
        RenderObject& object = state.objects[size_t(index)];
        const int subShaderIndex = PrePassSubShader(object);
        const Surfex::SubShader* subShader = GetSubShader(object, subShaderIndex);
        if (subShader == nullptr)
            continue;
        VisibleNode& node = *object.node;
        BaseRenderer& renderer = *node.renderer;
        const PrePassBatchKey key = MakeBatchKey(object, subShaderIndex);
        const bool continues = ContinuesFinalPassBatch(batchKey, key);
        if (!continues)
        {
            batch.Flush();
            batchKey = key;
            batchCount = 0;
        }
        ++batchCount;
        SetObjectScaleAndLODFade(device, node.lodFade, node.invScale);
        renderer.ApplyPropertyBlockToMaterial(*object.material, object.shader, subShaderIndex);
        for (int p = 0; p < subShader->GetPassCount(); ++p)
        {
            const Surfex::Pass* pass = subShader->GetPass(size_t(p));
            if (pass == nullptr || pass->GetLightMode() != Surfex::kLightModePrePassFinal)
                continue;
            if (p != lastPass)
                batch.Flush();
            if (!(continues && batchCount > 1) || p != lastPass)
            {
                // Indices from 254 up mean no lightmap: 3 stays 3, while 254 and the default 255
                // become -1.
                const int lightmapIndex = object.lightmapIndex < 254 ? int(object.lightmapIndex) : -1;
                SetupLightmaps(lightmaps, lightmapIndex, key.lightmapScaleOffset, false);
                // Starts at zero, so an object that takes no probe light gets the ambient term
                // alone.
                float sh[kSHFloatCount] = {};
                if (haveProbes && renderer.GetUseLightProbes() &&
                    renderer.GetRendererType() != kRendererIntermediate)
                {
                    int cell = -1;
                    float weights[4];
                    float t = 0.0f;
                    probes->GetInterpolatedLightProbe(
                        renderer.GetLightProbePosition(node.worldAABB.GetCenter()), &renderer, sh, cell,
                        weights, t);
                }
                // Adds to the first three coefficients, so probe light and ambient light sum up.
                for (int c = 0; c < 3; ++c)
                    sh[c] += ambientSH[c];
                SetSHConstants(device, sh);
                channels = object.material->SetPassWithShader(p, object.shader, subShaderIndex);
            }
            lastPass = p;
            if (channels != nullptr)
                DrawObject(batch, object, channels);
        }
        if (object.staticBatchIndex == 0)
            batch.Flush();
    }
    batch.Flush();
    device.SetSRGBWrite(false);
}

// Subdivides every triangle of a mesh around the origin into four, the new corners pushed out to the
// radius.
void Subdivide(std::vector<Vector3f>& positions, std::vector<uint32_t>& indices, float radius)
{
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
    auto middle = [&](uint32_t a, uint32_t b)
    {
        // The smaller index comes first, so the two triangles that share an edge find the same
        // middle point, whichever way they run along it. Without this the corners would be
        // duplicated.
        const auto key = std::make_pair(std::min(a, b), std::max(a, b));
        const auto found = middles.find(key);
        if (found != middles.end())
            return found->second;
        Vector3f m((positions[a].x + positions[b].x) * 0.5f, (positions[a].y + positions[b].y) * 0.5f,
                   (positions[a].z + positions[b].z) * 0.5f);
        const float length = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
        // The middle of an edge lies inside the sphere; scaling by radius / length moves it onto
        // the surface.
        m = Vector3f(m.x * radius / length, m.y * radius / length, m.z * radius / length);
        positions.push_back(m);
        const uint32_t index = uint32_t(positions.size() - 1);
        middles[key] = index;
        return index;
    };
    std::vector<uint32_t> out;
    out.reserve(indices.size() * 4);
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
        out.insert(out.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    indices.swap(out);
}

// The corners are the permutations of (±1, ±t, 0) with the golden ratio t, about 1.618. They lie
// at a distance of sqrt(1 + t * t), about 1.902, which is divided out to put them at the wanted
// radius.
void Icosahedron(std::vector<Vector3f>& positions, std::vector<uint32_t>& indices, float radius)
{
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    const float raw[12][3] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    const float length = std::sqrt(1.0f + t * t);
    positions.clear();
    for (const auto& p : raw)
        positions.push_back(Vector3f(p[0] * radius / length, p[1] * radius / length, p[2] * radius / length));
    // Counter-clockwise seen from outside.
    indices = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
               4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
               6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
}

// The radius whose inscribed sphere (the distance of the faces from the centre) is 1 for an icosahedron.
float IcosahedronCircumradius()
{
    // Inradius / circumradius of the regular icosahedron.
    const float phi = (1.0f + std::sqrt(5.0f)) * 0.5f;
    // Comes to about 0.7947, so the function returns about 1.2584: at that corner distance the
    // faces just touch the unit sphere.
    const float ratio = phi * phi / (std::sqrt(3.0f) * std::sqrt(1.0f + phi * phi));
    return 1.0f / ratio;
}
} // namespace

// Layer, order and queue decide first, because they fix the drawing order. The lightmap, static
// batch and material that follow bring objects with the same state next to each other, which is
// what lets the passes continue a batch. Distance settles the rest.
void SortPrePassObjects(RenderObjectList& objects)
{
    std::sort(objects.begin(), objects.end(),
              [](const RenderObject& x, const RenderObject& y)
              {
                  // The key packs two signed 16-bit values, the layer in the low half and the
                  // order in the high half. A key of 0x0002FFFF means layer -1 and order 2, so it
                  // sorts before layer 0.
                  const int16_t layerX = int16_t(uint32_t(x.sortingKey) & 0xFFFFu),
                                layerY = int16_t(uint32_t(y.sortingKey) & 0xFFFFu);
                  if (layerX != layerY)
                      return layerX < layerY;
                  const int16_t orderX = int16_t(uint32_t(x.sortingKey) >> 16),
                                orderY = int16_t(uint32_t(y.sortingKey) >> 16);
                  if (orderX != orderY)
                      return orderX < orderY;
                  if (x.queue != y.queue)
                      return x.queue < y.queue;
                  if (x.lightmapIndex != y.lightmapIndex)
                      return x.lightmapIndex < y.lightmapIndex;
                  // The greater index comes first, which puts objects of one static batch together
                  // and ahead of those with index 0, which belong to none.
                  if (x.staticBatchIndex != y.staticBatchIndex)
                      return x.staticBatchIndex > y.staticBatchIndex;
                  const int idX = x.material != nullptr ? x.material->GetInstanceID() : 0;
                  const int idY = y.material != nullptr ? y.material->GetInstanceID() : 0;
                  if (idX != idY)
                      return idX < idY;
                  if (x.sortDistance != y.sortDistance)
                      return x.sortDistance > y.sortDistance;
                  return x.distanceSortingOrder > y.distanceSortingOrder;
              });
}

// Finds the layers that at least one light leaves out and gives the first four of them a stencil
// bit, from bit 3 down to bit 0. If one light leaves out layers 5 and 9 and the others none, layer
// 5 gets bit 3, layer 9 gets bit 2, and the count is 2.
void BuildLayerStencilTable(LayerStencilTable& table, const uint32_t* cullingMasks, size_t count)
{
    uint32_t common = ~0u;
    // A light whose mask is zero lights nothing; counting it would make all 32 layers excluded
    // ones. With no masks at all, no layer is excluded.
    for (size_t i = 0; i < count; ++i)
        if (cullingMasks[i] != 0)
            common &= cullingMasks[i];
    const uint32_t excluded = ~common;
    table[kLayerStencilExcludedMask] = int(excluded);
    int found = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        int bit = -1;
        if ((excluded & (1u << layer)) != 0)
        {
            // Further excluded layers are counted but keep -1, which the users of the table read
            // as having no bit.
            if (found < 4)
                bit = 3 - found;
            ++found;
        }
        table[kLayerStencilFirstLayer + layer] = bit;
    }
    table[kLayerStencilExcludedCount] = found;
}

// Goes through all lights of the manager, not just those visible to the camera. Without a manager
// the table is built from no masks.
void BuildLayerStencilTableFromLights(LayerStencilTable& table)
{
    DynamicArray<uint32_t> masks(kMemTempAlloc);
    if (const LightManager* manager = GetLightManagerPtr())
        for (Light* light = manager->GetFirstLight(); light != nullptr; light = manager->GetNextLight(*light))
            masks.push_back(light->GetCullingMask());
    BuildLayerStencilTable(table, masks.data(), masks.size());
}

// Sorts an object into one of two classes that PlanPrePassLightPasses tells apart for lightmapped
// lights. Lightmapped objects, and those lit by usable probes, already carry baked light; the rest
// belong to the realtime class.
int PrePassClassBits(bool lightmapped, bool probesUsable, bool intermediate, bool usesLightProbes)
{
    if (lightmapped)
        return kPrePassStencilDrawn;
    if (!probesUsable)
        return kPrePassClassRealtime;
    if (intermediate)
        return kPrePassClassRealtime;
    return usesLightProbes ? kPrePassStencilDrawn : kPrePassClassRealtime;
}

// Combines the class with the beyond-shadows bit and the bit of the object's layer. A layer whose
// table entry is 3 adds 8; one with entry -1, or a layer number outside 0 to 31, adds nothing.
int PrePassBaseStencilRef(int classBits, bool beyondShadows, int layer, const LayerStencilTable& table)
{
    int reference = classBits;
    if (beyondShadows)
        reference |= kPrePassStencilBeyondShadows;
    if (layer >= 0 && layer < 32 && table[kLayerStencilFirstLayer + layer] >= 0)
        reference |= 1 << table[kLayerStencilFirstLayer + layer];
    return reference;
}

// Chooses which classes of pixel a light draws on. Mode 0 needs one pass, tested against
// kPrePassStencilDrawn. Mode 1 without dual lightmaps needs one pass for realtime-lit pixels. The
// remaining cases add a second pass for the other class, so the caller must provide room for two
// entries.
int PlanPrePassLightPasses(int lightmapping, bool dualLightmaps, int excludedBits, PrePassLightPass out[2])
{
    const int firstMask = excludedBits | (lightmapping != 0 ? kPrePassClassRealtime : kPrePassStencilDrawn);
    if (lightmapping == 0)
    {
        out[0] = {0, firstMask};
        return 1;
    }
    if (lightmapping == 1 && !dualLightmaps)
    {
        out[0] = {kPrePassStencilRealtimeLit, firstMask};
        return 1;
    }
    out[0] = {kPrePassStencilRealtimeLit, firstMask};
    // The beyond-shadows bit is in the mask while the reference adds nothing, so pixels farther
    // away than the shadow distance fail this pass.
    out[1] = {0, excludedBits | (kPrePassClassRealtime | kPrePassStencilBeyondShadows)};
    return 2;
}

// A point light taller than a quarter of the viewport gets the icosphere, whose 320 triangles
// follow the sphere closely and waste fewer pixels. A smaller one makes do with the icosahedron's
// 20.
PrePassLightShape ChoosePrePassLightShape(const ActiveLight& light, bool asQuad)
{
    if (!asQuad && light.type == kLightPoint)
        return light.screenRect.height > 0.25f ? kLightShapeIcosphere : kLightShapeIcosahedron;
    if (!asQuad && light.type == kLightSpot)
        return kLightShapePyramid;
    return kLightShapeQuad;
}

// The sphere shapes must enclose the unit sphere, not just touch it with their corners: a face
// cutting through it would leave pixels within the light's range undrawn. A shape without a mesh
// leaves both arrays empty.
void BuildLightShapeGeometry(PrePassLightShape shape, std::vector<Vector3f>& positions,
                             std::vector<uint32_t>& indices)
{
    positions.clear();
    indices.clear();
    switch (shape)
    {
    case kLightShapeIcosahedron:
        // A little margin against rounding, as for the icosphere.
        Icosahedron(positions, indices, IcosahedronCircumradius() * 1.0001f);
        break;
    case kLightShapeIcosphere:
    {
        // Two subdivisions of the icosahedron; every face plane keeps at least unit distance from the centre
        // with the corners on a sphere of the radius below.
        Icosahedron(positions, indices, 1.0f);
        Subdivide(positions, indices, 1.0f);
        Subdivide(positions, indices, 1.0f);
        // The smallest distance of a face plane from the centre, then every corner scaled out by its inverse.
        float nearest = 1.0f;
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
        {
            const Vector3f& a = positions[indices[i]];
            const Vector3f& b = positions[indices[i + 1]];
            const Vector3f& c = positions[indices[i + 2]];
            const Vector3f u(b.x - a.x, b.y - a.y, b.z - a.z), v(c.x - a.x, c.y - a.y, c.z - a.z);
            // The cross product is perpendicular to the triangle. Its dot product with a corner,
            // divided by its length, is the distance of the triangle's plane from the centre.
            Vector3f n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
            const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            const float d = std::fabs(n.x * a.x + n.y * a.y + n.z * a.z) / length;
            nearest = std::min(nearest, d);
        }
        // A little margin against rounding in the shader's interpolation.
        const float scale = 1.0001f / nearest;
        for (Vector3f& p : positions)
            p = Vector3f(p.x * scale, p.y * scale, p.z * scale);
        break;
    }
    case kLightShapePyramid:
        // Apex at the origin, the square base at z = 1 with corners (±1, ±1, 1).
        positions = {Vector3f(0, 0, 0), Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1),
                     Vector3f(-1, 1, 1)};
        // Four sides and two triangles for the base, so the volume is closed; the stencil marking
        // needs its far side as well as its near one.
        indices = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 1, 2, 3, 1, 3, 4};
        break;
    default:
        break;
    }
}

// Returns the cached mesh, else the built-in resource, else one built from
// BuildLightShapeGeometry. If no mesh object can be created, nothing is cached and the next call
// tries again.
Mesh* GetLightShapeMesh(PrePassLightShape shape)
{
    const char* name = LightShapeResourceName(shape);
    if (name == nullptr)
        return nullptr;
    PPtr<Mesh>& cached = Resources().meshes[shape];
    if (Mesh* mesh = cached.Get())
        return mesh;
    Mesh* mesh = nullptr;
    if (ILoadingServices* loading = GetLoadingServices())
        mesh = ObjectDynamicCast<Mesh>(loading->GetBuiltinResource(ClassID::Mesh, name));
    if (mesh == nullptr)
    {
        std::vector<Vector3f> positions;
        std::vector<uint32_t> indices;
        BuildLightShapeGeometry(shape, positions, indices);
        mesh = static_cast<Mesh*>(
            Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        if (mesh == nullptr)
            return nullptr;
        mesh->SetHideFlags(kBuiltinHideFlags);
        mesh->SetVertices(positions.data(), positions.size());
        // Normals out of the centre: the lighting shaders that read them get the sphere's.
        std::vector<Vector3f> normals(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            const Vector3f& p = positions[i];
            const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            // The pyramid's apex lies at the origin and has no direction, so it gets a fixed
            // normal instead of a division by zero.
            normals[i] =
                length > 0.0f ? Vector3f(p.x / length, p.y / length, p.z / length) : Vector3f(0, 0, -1);
        }
        mesh->SetNormals(normals.data(), normals.size());
        mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
        mesh->RecalculateBounds();
    }
    cached = mesh;
    return mesh;
}

// One material without a pre-pass sub-shader is enough to flag the whole renderer, and the search
// stops there. An empty material slot is judged by the default material. A renderer with no
// materials does not need forward lighting.
bool UpdateNeedsForwardLighting(BaseRenderer& renderer)
{
    bool needs = false;
    const int count = renderer.GetMaterialCount();
    for (int i = 0; i < count && !needs; ++i)
    {
        Kavra::Material* material = renderer.GetMaterial(i).Get();
        if (material == nullptr)
            material = Kavra::Material::GetDefaultMaterial();
        const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
        const Surfex::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        needs = runtime == nullptr || runtime->GetRenderPathSubShader(Surfex::kRenderPathSlotPrePass) == -1;
    }
    renderer.SetNeedsForwardLighting(needs);
    return needs;
}

// Drops the materials and shaders, which are looked up again on the next use. The light shape
// meshes stay cached.
void ResetPrePassResources()
{
    PrePassResources& r = Resources();
    r.lighting = nullptr;
    r.collectShadows = nullptr;
    r.combine = nullptr;
    r.lightingShader = nullptr;
    r.collectShader = nullptr;
    r.combineShader = nullptr;
}

void RenderPrePass(RenderLoop& loop, RenderObjectList& objects, RenderObjectList& leftovers)
{
    // Cleared before the device check, so a call that returns early leaves no textures of an
    // earlier render in the loop.
    loop.prePassDepthTexture = nullptr;
    loop.prePassDepthNormalsTexture = nullptr;
    loop.prePassMainShadowTexture = nullptr;
    loop.prePassDepthIsSeparate = false;
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    PrePassState state(loop, objects);
    state.hdr = loop.camera.IsUsingHDR();
    state.linear = GetActiveColorSpace() == kLinearColorSpace;
    state.dualLightmaps = GetLightmapsMode() == 1;
    // An inverted box, the state IsEmpty recognises: the first receiver added replaces both
    // infinities.
    state.receiverBounds.m_Min =
        Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                 std::numeric_limits<float>::infinity());
    state.receiverBounds.m_Max =
        Vector3f(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                 -std::numeric_limits<float>::infinity());

    // 1. The object order, then the list itself sorted in the pre-pass order.
    state.order.resize_uninitialized(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        state.order[i] = int(i);
    SortPrePassObjects(objects);

    // 2. Fade values and ambient.
    Vector4f sphere(0, 0, 0, 0);
    CalculateShadowFadeParameters(loop.camera, 1.0f, state.fade, sphere);
    SetGlobalVector("kavra_LightmapFade", state.fade);
    SetGlobalVector("kavra_ShadowFadeCenterAndType", sphere);
    if (const RenderSettings* settings = GetRenderSettingsPtr())
    {
        const ColorRGBAf ambient = Linearised(settings->GetAmbientLight(), state.linear);
        SetGlobalVector("kavra_Ambient", Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
    }

    // 3-5.
    if (RenderTexture* target = loop.camera.GetCurrentTargetTexture())
        if (!target->IsCreated())
            target->Create();
    // Must come before the base pass, which writes the layer bits; the lighting tests them against
    // the same table.
    BuildLayerStencilTableFromLights(state.stencilTable);
    // Turned on again after the lighting. In between, the stencil states that RenderBasePass and
    // RenderLight set are the ones that count.
    Surfex::SetPassStencilSwitch(false);

    // 6. Base pass.
    RenderBasePass(state, leftovers);
    // The normals texture serves as the depth texture until one of the device-specific steps
    // supplies a separate one.
    state.depthTexture = state.normals;

    // 7. The camera depth texture by device.
    const int renderer = device.GetRenderer();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Compatible)
        RenderSeparateDepth(state);

    // 8. Leftovers that receive the main light's shadows or that the camera's depth texture needs.
    const bool mainCasts = loop.cullResults != nullptr && loop.cullResults->activeLights.hasMainLight &&
                           !loop.cullResults->activeLights.lights.empty() &&
                           loop.cullResults->activeLights.lights[0].shadowedLight != nullptr;
    const bool wantsDepth = (loop.camera.GetDepthTextureMode() & 1) != 0;
    if (CanRenderDepthTextures() && (mainCasts || wantsDepth) && !leftovers.empty())
    {
        if (Shader* depthShader = FindDepthTextureShader())
        {
            RenderObjectList drawn(kMemTempAlloc);
            for (const RenderObject& object : leftovers)
            {
                // Without a request for a depth texture, only leftovers that receive shadows and
                // can be drawn by the forward loop are needed.
                if (!wantsDepth)
                {
                    const Surfex::RuntimeShader* runtime =
                        object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
                    if (!object.node->renderer->GetReceiveShadows() || runtime == nullptr ||
                        runtime->GetRenderPathSubShader(Surfex::kRenderPathSlotForward) == -1)
                        continue;
                }
                drawn.push_back(object);
            }
            if (!drawn.empty())
            {
                RenderTexture* colorOwner = state.depthIsSeparate ? state.depthTexture : state.normals;
                if (colorOwner != nullptr)
                {
                    // Binds the surfaces that the pre-pass objects were drawn into, so the
                    // leftovers are depth-tested against them and fill the same images.
                    RenderSurfaceHandle color = colorOwner->GetColorSurfaceHandle();
                    RenderSurfaceHandle depth = state.depthIsSeparate
                                                    ? state.depthTexture->GetDepthSurfaceHandle()
                                                    : CameraTargetDepth(loop.camera);
                    RenderTexture::SetActive(1, &color, depth, &colorOwner, 0, -1, 0);
                    RenderObjectsWithShader(drawn, depthShader, "RenderType");
                }
            }
        }
    }

    // 9. OpenGL ES 3.0: the camera depth resolved into a texture.
    if (renderer == kGfxRendererOpenGLES30)
    {
        RenderTexture* target = loop.camera.GetCurrentTargetTexture();
        // The texture takes over the depth format of the camera's target; for the back buffer, 2
        // is used.
        const int depthKind = target != nullptr ? target->GetDepthFormat() : 2;
        if (RenderTexture* resolved =
                TempTexture(0, 0, depthKind, kDepthRenderTextureFormat, kTempBufferPoolFlag))
        {
            loop.QueueTempTexture(resolved);
            // The device copies the current target's depth into the texture's surfaces: the camera
            // target's depth is bound (with the normals buffer) first.
            if (state.normals != nullptr)
                BindColorWithCameraDepth(loop.camera, state.normals, 4);
            device.ResolveDepthIntoTexture(resolved->GetColorSurfaceHandle(),
                                           resolved->GetDepthSurfaceHandle());
            state.depthTexture = resolved;
            state.depthIsSeparate = true;
        }
    }

    // 10-11. Lighting.
    RenderLighting(state);
    Surfex::SetPassStencilSwitch(true);
    if (loop.camera.GetClearStencilAfterLightingPass())
    {
        // The lighting may have left another depth surface bound, so the camera's target is bound
        // before its stencil is cleared.
        loop.camera.SetupRender(kRenderFlagSetupTarget);
        device.Clear(kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    }

    // 12. Final pass.
    RenderFinalPass(state);
    if (state.lightBuffer != nullptr)
    {
        device.SetSurfaceFlags(state.lightBuffer->GetColorSurfaceHandle(), 0, ~3u);
        device.SetSurfaceFlags(state.lightBuffer->GetDepthSurfaceHandle(), 0, ~3u);
        // Queued after the final pass, which was still reading it.
        loop.QueueTempTexture(state.lightBuffer);
    }

    // 13. Depth-normals on request.
    if ((loop.camera.GetDepthTextureMode() & 2) != 0)
    {
        if (Kavra::Material* combine = CombineMaterial())
        {
            if (RenderTexture* depthNormals = TempTexture(0, 0, 0, kDefaultRenderTextureFormat, 0))
            {
                RenderTexture::SetActive(depthNormals);
                device.Clear(kGfxClearColor, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
                // The target is already bound, hence the false. The null source leaves the
                // material's textures as they are, and pass 0 alone is drawn.
                ImageFilters::BlitMaterial(nullptr, depthNormals, combine, 0, false);
                loop.QueueTempTexture(depthNormals);
                SetGlobalTexture("_CameraDepthNormalsTexture", depthNormals);
                loop.prePassDepthNormalsTexture = depthNormals;
                // The depth-normals texture was the render target until here; what is drawn next
                // belongs in the camera's target.
                loop.camera.SetupRender(kRenderFlagSetupTarget);
            }
        }
    }

    // 14.
    device.SetViewMatrix(loop.worldToCamera);
    loop.prePassDepthTexture = state.depthTexture;
    loop.prePassDepthIsSeparate = state.depthIsSeparate;
    loop.prePassMainShadowTexture = state.mainShadowTexture;
}

// Has to follow RenderPrePass, whose textures it passes on from the loop. A queue range that
// begins below the end of the opaque queues sets both trailing flags.
void RenderPrePassCameraDepthTextures(RenderLoop& loop, RenderObjectList& objects)
{
    const bool afterLeftovers = loop.queueRangeFirst < kRenderQueueOpaqueEnd;
    RenderCameraDepthTextures(loop.camera, loop.prePassDepthTexture, loop.prePassDepthNormalsTexture, objects,
                              loop.prePassDepthIsSeparate, afterLeftovers, afterLeftovers);
}
