/*
 * Draws visible objects again with one shader in place of their own, and uses this to add objects
 * to a camera's depth and depth-normals textures. Both list entry points turn material slots into
 * temporary records, each with the sub-shader chosen by tag, then the records are sorted and drawn
 * pass by pass. The records point into the caller's nodes, so they are drawn before the entry
 * point returns. The view matrix comes from the manager's current camera, while render targets
 * must be bound beforehand, as the depth texture code does.
 */
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"

#include <algorithm>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"

namespace
{
// The sub-shader of the replacement for the slot's own shader, or -1 when the slot is not drawn.
int ReplacementSubShader(Shader& replacement, const Kavra::Material& material, bool tagEmpty,
                         Surfex::ShaderTagID tagID)
{
    // Without a tag nothing is matched: every slot uses sub-shader 0, whatever its own shader is.
    if (tagEmpty)
        return 0;
    const Shader* own = material.GetShader();
    const Surfex::RuntimeShader* runtime = own != nullptr ? own->GetRuntimeShader() : nullptr;
    const Surfex::ShaderTagID value = runtime != nullptr ? runtime->GetTag(tagID, false) : -1;
    // A slot whose shader is missing, has no runtime shader or lacks the tag is left out.
    // Otherwise its value, say 7, selects the replacement's sub-shader that has 7 for the same
    // tag.
    if (value == -1)
        return -1;
    return replacement.FindSubShaderWithTag(tagID, value);
}

// The slot's material, or the default one when the slot is empty. The caller's pointer starts null
// and keeps the default after the first fetch, so one list shares it. The result can still be
// null, which callers must check.
Kavra::Material* SlotMaterial(const BaseRenderer& renderer, int slot, Kavra::Material*& defaultMaterial)
{
    Kavra::Material* material = renderer.GetMaterial(slot).Get();
    if (material != nullptr)
        return material;
    if (defaultMaterial == nullptr)
        defaultMaterial = Kavra::Material::GetDefaultMaterial();
    return defaultMaterial;
}

// Sorts the records in place and draws each with all passes of its chosen sub-shader. Without a
// device the list stays unsorted and nothing is drawn.
void DrawRecords(DynamicArray<ReplacementDrawRecord>& records)
{
    if (!IsGfxDevicePresent())
        return;
    SortReplacementRecords(records);
    GfxDevice& device = GetGfxDevice();
    RenderManager* manager = GetRenderManager();
    // Without a current camera the device keeps the view matrix it already has.
    if (const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr)
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    for (const ReplacementDrawRecord& record : records)
    {
        device.SetInverseScale(1.0f);
        BaseRenderer* renderer = record.node->renderer;
        // The renderer's property block goes into the material before the passes are set, for the
        // replacement shader and sub-shader rather than the material's own.
        renderer->ApplyPropertyBlockToMaterial(*record.material, record.shader, record.subShaderIndex);
        const Surfex::RuntimeShader* runtime = record.shader->GetRuntimeShader();
        const Surfex::SubShader* subShader =
            runtime != nullptr ? runtime->GetSubShader(size_t(record.subShaderIndex)) : nullptr;
        const int passCount = subShader != nullptr ? subShader->GetPassCount() : 0;
        for (int pass = 0; pass < passCount; ++pass)
        {
            const VertexChannelBindings* channels =
                record.material->SetPassWithShader(pass, record.shader, record.subShaderIndex);
            // No channel bindings means this pass cannot be drawn; the remaining passes are still
            // tried.
            if (channels == nullptr)
                continue;
            SetWorldMatrixAndType(device, record.node->worldMatrix, record.node->transformType);
            // The record holds a material slot, which the renderer maps to the subset to draw.
            renderer->Render(renderer->GetSubsetIndex(record.materialIndex), *channels);
        }
    }
}

Shader* FindSupportedShader(const char* name, const char* builtinFile)
{
    Shader* shader = FindHiddenShader(name, builtinFile);
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}
} // namespace

// Orders by sorting layer, sorting order and sub-shader, then nearest first, then higher distance
// sorting order first. Full ties keep their list order because the sort is stable.
void SortReplacementRecords(DynamicArray<ReplacementDrawRecord>& records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const ReplacementDrawRecord& a, const ReplacementDrawRecord& b)
                     {
                         // Both halves of the key are signed, so the casts matter: 0x0002FFFF is
                         // layer -1 with order 2 and comes before layer 0.
                         const int16_t layerA = int16_t(a.sortingKey & 0xFFFF),
                                       layerB = int16_t(b.sortingKey & 0xFFFF);
                         if (layerA != layerB)
                             return layerA < layerB;
                         const int16_t orderA = int16_t(uint32_t(a.sortingKey) >> 16);
                         const int16_t orderB = int16_t(uint32_t(b.sortingKey) >> 16);
                         if (orderA != orderB)
                             return orderA < orderB;
                         if (a.subShaderIndex != b.subShaderIndex)
                             return a.subShaderIndex < b.subShaderIndex;
                         // Distances grow towards the camera, so the larger one is nearer: -3 is
                         // drawn before -10.
                         if (a.distance != b.distance)
                             return a.distance > b.distance;
                         return a.distanceSortingOrder > b.distanceSortingOrder;
                     });
}

// Draws every material slot of the nodes with the shader. A null shader draws nothing; a null or
// empty tag draws all slots with sub-shader 0.
void RenderNodesWithShader(DynamicArray<VisibleNode>& nodes, Shader* shader, const char* tag)
{
    if (shader == nullptr)
        return;
    const bool tagEmpty = tag == nullptr || tag[0] == '\0';
    const Surfex::ShaderTagID tagID = tagEmpty ? -1 : Surfex::GetShaderTagID(tag);
    RenderManager* manager = GetRenderManager();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    Matrix4x4f worldToCamera;
    // With no current camera the identity stays, and the depth below is simply the world z of the
    // bounds centre.
    worldToCamera.SetIdentity();
    if (camera != nullptr)
        worldToCamera = camera->GetWorldToCameraMatrix();
    DynamicArray<ReplacementDrawRecord> records(kMemTempAlloc);
    // Only a starting capacity: 100 nodes reserve 25 records, and the list grows if more slots
    // match.
    records.reserve(nodes.size() / 4);
    Kavra::Material* defaultMaterial = nullptr;
    for (VisibleNode& node : nodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr)
            continue;
        const Vector3f& c = node.worldAABB.m_Center;
        // Only the z row of the transform is needed. Visible points in front of the camera have
        // negative z, so this value rises as they get nearer.
        const float depth = worldToCamera(2, 0) * c.x + worldToCamera(2, 1) * c.y +
                            worldToCamera(2, 2) * c.z + worldToCamera(2, 3);
        const int slots = renderer->GetMaterialCount();
        for (int i = 0; i < slots; ++i)
        {
            Kavra::Material* material = SlotMaterial(*renderer, i, defaultMaterial);
            if (material == nullptr)
                continue;
            const int subShader = ReplacementSubShader(*shader, *material, tagEmpty, tagID);
            if (subShader < 0)
                continue;
            records.push_back(ReplacementDrawRecord{depth, subShader, material, &node, shader, i,
                                                    renderer->GetSortingKey(),
                                                    int32_t(renderer->GetDistanceSortingOrder())});
        }
    }
    DrawRecords(records);
}

// Like RenderNodesWithShader, but each render object stands for one slot and gives at most one
// record. The distance is the one already computed for the object, so it may be a negated squared
// distance instead of a view depth.
void RenderObjectsWithShader(RenderObjectList& objects, Shader* shader, const char* tag)
{
    if (shader == nullptr)
        return;
    const bool tagEmpty = tag == nullptr || tag[0] == '\0';
    const Surfex::ShaderTagID tagID = tagEmpty ? -1 : Surfex::GetShaderTagID(tag);
    DynamicArray<ReplacementDrawRecord> records(kMemTempAlloc);
    records.reserve(objects.size() / 4);
    Kavra::Material* defaultMaterial = nullptr;
    for (RenderObject& object : objects)
    {
        BaseRenderer* renderer = object.node != nullptr ? object.node->renderer : nullptr;
        if (renderer == nullptr)
            continue;
        // The material is read from the renderer again, not taken from the object's own material
        // field.
        Kavra::Material* material = SlotMaterial(*renderer, object.materialIndex, defaultMaterial);
        if (material == nullptr)
            continue;
        const int subShader = ReplacementSubShader(*shader, *material, tagEmpty, tagID);
        if (subShader < 0)
            continue;
        records.push_back(ReplacementDrawRecord{object.sortDistance, subShader, material, object.node, shader,
                                                int32_t(object.materialIndex), renderer->GetSortingKey(),
                                                int32_t(renderer->GetDistanceSortingOrder())});
    }
    DrawRecords(records);
}

// Adds the objects to the depth texture and the depth-normals texture, according to the camera's
// mode bits: 1 for the first, 2 for the second, 3 for both. A null depthTexture ends the call
// before either is touched.
void RenderCameraDepthTextures(Camera& camera, RenderTexture* depthTexture,
                               RenderTexture* depthNormalsTexture, RenderObjectList& objects,
                               bool depthTextureIsSeparate, bool skipDepthTexture, bool afterLeftovers)
{
    if (depthTexture == nullptr || objects.empty() || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* target = camera.GetCurrentTargetTexture();
    // The depth surface the camera is drawing with: its target texture's, or the back buffer's
    // when it has none.
    RenderSurfaceHandle targetDepth =
        target != nullptr ? target->GetDepthSurfaceHandle() : device.GetBackBufferDepthSurface();
    // After leftovers the camera is set up again without the image filter result flag; otherwise
    // both flags are passed.
    const int restoreFlags =
        afterLeftovers ? kRenderFlagSetupTarget : kRenderFlagSetupTarget | kRenderFlagImageFilterResult;
    const int mode = camera.GetDepthTextureMode();
    if (GetGraphicsCaps().hasRenderToTexture && GetGraphicsCaps().supportsRenderTextureFormat[1] &&
        !skipDepthTexture && (mode & 1) != 0)
    {
        if (Shader* shader = FindDepthTextureShader())
        {
            if (depthTextureIsSeparate)
                RenderTexture::SetActive(depthTexture);
            else
            {
                // Without a separate texture, only the colour surface of depthTexture is bound,
                // paired with the camera target's depth surface.
                RenderSurfaceHandle color = depthTexture->GetColorSurfaceHandle();
                RenderTexture* owner = depthTexture;
                RenderTexture::SetActive(1, &color, targetDepth, &owner, 0, -1, 0);
            }
            RenderObjectsWithShader(objects, shader, "RenderType");
            // The draw above went to another target, so the camera's own must be set up again
            // before anything else renders.
            camera.SetupRender(restoreFlags);
        }
    }
    // Independent of skipDepthTexture, which only holds back the first texture.
    if (depthNormalsTexture != nullptr && (mode & 2) != 0)
    {
        if (Shader* shader = FindDepthNormalsTextureShader())
        {
            RenderSurfaceHandle color = depthNormalsTexture->GetColorSurfaceHandle();
            RenderTexture* owner = depthNormalsTexture;
            RenderTexture::SetActive(1, &color, targetDepth, &owner, 0, -1, 0);
            RenderObjectsWithShader(objects, shader, "RenderType");
            camera.SetupRender(restoreFlags);
        }
    }
}

// Looks the shader up by name first and falls back to the built-in resource file when the name has
// no instance ID or the ID yields no object. Returns null when both fail.
Shader* FindHiddenShader(const char* name, const char* builtinFile)
{
    int id = 0;
    if (const ScriptMapper* mapper = GetScriptMapperPtr())
        id = mapper->FindShaderInstanceID(name);
    Shader* shader = id != 0 ? PPtr<Shader>::Dereference(id) : nullptr;
    if (shader == nullptr)
        if (ILoadingServices* loading = GetLoadingServices())
            shader = ObjectDynamicCast<Shader>(loading->GetBuiltinResource(ClassID::Shader, builtinFile));
    return shader;
}

// Null when the shader is missing or unsupported; the caller then leaves the texture and the bound
// target as they are.
Shader* FindDepthTextureShader()
{
    return FindSupportedShader("Hidden/Camera-DepthTexture", "Camera-DepthTexture.shader");
}

Shader* FindDepthNormalsTextureShader()
{
    return FindSupportedShader("Hidden/Camera-DepthNormalTexture", "Camera-DepthNormalTexture.shader");
}
