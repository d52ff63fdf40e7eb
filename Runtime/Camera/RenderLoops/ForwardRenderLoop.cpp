#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Lighting/SHConstants.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RendererPropertyBlock.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/SubShader.h"

namespace
{
// The light modes the loop lists until per-object lights exist.
bool IsListedLightMode(int lightMode)
{
    return lightMode == Surfex::kLightModeAlways;
}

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
    const bool lightmapped = object.lightmapIndex < 254;
    return shader->GetRenderPathSubShader(lightmapped ? Surfex::kRenderPathSlotVertexLitLightmapped
                                                      : Surfex::kRenderPathSlotVertexLit);
}

// The state a pass entry needs; equal consecutive states share a batch.
struct ForwardDrawState
{
    int rendererType = 0;
    int transformType = 0;
    float invScale = 1.0f;
    float lodFade = 0.0f;
    const Kavra::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShaderIndex = -1;
    int lightMode = -1;
    int passNumber = -1;
    int receiveShadows = 0;
    int lightmapIndex = 255;
    Vector4f lightmapScaleOffset;
    uint32_t customPropertiesHash = 0;

    // Every object's light block is empty until per-object lights exist: two empty blocks are equal.
    bool Equals(const ForwardDrawState& o) const
    {
        if (this == &o)
            return true;
        return rendererType == o.rendererType && transformType == o.transformType && material == o.material &&
               shader == o.shader && subShaderIndex == o.subShaderIndex && lightMode == o.lightMode &&
               passNumber == o.passNumber && std::fabs(invScale - o.invScale) <= 1e-6f &&
               std::fabs(lodFade - o.lodFade) < 0.0625f && receiveShadows == o.receiveShadows &&
               lightmapIndex == o.lightmapIndex &&
               std::memcmp(&lightmapScaleOffset, &o.lightmapScaleOffset, sizeof(Vector4f)) == 0 &&
               customPropertiesHash == o.customPropertiesHash;
    }
};

void DrawDirect(GfxDevice& device, const VisibleNode& node, int subset, const VertexChannelBindings& channels)
{
    SetWorldMatrixAndType(device, node.worldMatrix, node.transformType);
    node.renderer->Render(subset, channels);
}
} // namespace

bool ForwardPassApplies(uint32_t qualityOptions, uint32_t requiredOptions, int lightMode, bool isLightmapped,
                        bool useRGBMLightmaps, bool vertexLitFallback, bool hasAddLights)
{
    if ((requiredOptions & ~qualityOptions) != 0)
        return false;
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
    if (lightMode == Surfex::kLightModeForwardAdd)
        return hasAddLights;
    return lightMode == Surfex::kLightModeAlways || lightMode == Surfex::kLightModeForwardBase;
}

void ListForwardPasses(const RenderObjectList& objects, bool isOpaque, DynamicArray<PassEntry>& entries,
                       DynamicArray<int>& subShaders)
{
    const uint32_t qualityOptions = GetSoftVegetation() ? 1u : 0u;
    const bool useRGBMLightmaps = false; // RGBM lightmaps come with the lightmap settings.
    entries.resize_uninitialized(0);
    subShaders.resize_uninitialized(objects.size());
    entries.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const RenderObject& object = objects[i];
        bool vertexLitFallback = false;
        const int subShaderIndex = ChooseSubShader(object, vertexLitFallback);
        subShaders[i] = subShaderIndex;
        const Surfex::RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
        const Surfex::SubShader* subShader =
            runtime != nullptr && subShaderIndex >= 0 ? runtime->GetSubShader(size_t(subShaderIndex)) : nullptr;
        if (subShader == nullptr)
            continue;
        const bool lightmapped = object.lightmapIndex < 254;
        const int passCount = subShader->GetPassCount();
        int accepted = 0;
        for (int p = 0; p < passCount && accepted < 2; ++p)
        {
            const Surfex::Pass* pass = subShader->GetPass(size_t(p));
            if (pass != nullptr && IsListedLightMode(pass->GetLightMode()) &&
                ForwardPassApplies(qualityOptions, pass->GetOptions(), pass->GetLightMode(), lightmapped,
                                   useRGBMLightmaps, vertexLitFallback, false))
                ++accepted;
        }
        bool first = true;
        for (int p = 0; p < passCount; ++p)
        {
            const Surfex::Pass* pass = subShader->GetPass(size_t(p));
            if (pass == nullptr || !IsListedLightMode(pass->GetLightMode()) ||
                !ForwardPassApplies(qualityOptions, pass->GetOptions(), pass->GetLightMode(), lightmapped,
                                    useRGBMLightmaps, vertexLitFallback, false))
                continue;
            uint32_t flags = uint32_t(p) | (uint32_t(pass->GetLightMode()) << kPassEntryLightModeShift);
            if (first)
                flags |= kPassEntryFirstPass;
            if (accepted >= 2)
                flags |= kPassEntryMultiPass;
            first = false;
            entries.push_back(MakePassEntry(uint32_t(i), flags));
        }
    }
    SortPassEntries(objects, entries.data(), entries.size(), isOpaque ? kSortForwardOpaque : kSortForwardTransparent);
}

void RenderForward(RenderLoop& loop, RenderObjectList& objects, bool isOpaque, bool drawsPrePassLeftovers,
                   RenderTexture*, bool linearColorSpace, bool clearCameraAfterShadows)
{
    GfxDevice& device = GetGfxDevice();
    DynamicArray<PassEntry>& entries = loop.forwardPassEntries;
    DynamicArray<int>& subShaders = loop.forwardSubShaders;
    ListForwardPasses(objects, isOpaque, entries, subShaders);

    // Remember the scissor.
    const bool scissorWasOn = device.IsScissorEnabled();
    GfxRect scissorRect;
    device.GetScissorRect(scissorRect);

    RenderTexture* currentTarget = loop.camera.GetCurrentTargetTexture();
    const bool srgbWrite =
        linearColorSpace && (currentTarget == nullptr || currentTarget->GetSRGBReadWrite());
    device.SetSRGBWrite(srgbWrite);
    if (clearCameraAfterShadows)
        loop.camera.Clear(false);
    else
        device.ResetActiveSurfacesClearedFlag();

    CameraRenderableCursor renderables(loop, *loop.cullResults);
    RenderSettings* settings = GetRenderSettingsPtr();
    BatchRenderer batch;
    const LightmapSet lightmaps = GetSceneLightmaps();
    static const float kZeroSH[kSHFloatCount] = {};

    ForwardDrawState states[2];
    int current = 0;
    bool havePrevious = false;
    const VertexChannelBindings* channels = nullptr;
    int lastQueue = -0x7FFFFFFF;
    for (const PassEntry entry : entries)
    {
        const uint32_t index = PassEntryObject(entry);
        const uint32_t flags = PassEntryFlags(entry);
        RenderObject& object = objects[index];
        VisibleNode& node = *object.node;
        BaseRenderer& renderer = *node.renderer;
        if (object.queue > lastQueue)
        {
            batch.Flush();
            renderables.DrawUpTo(object.queue);
            lastQueue = object.queue;
        }
        const int lightMode = int((flags >> kPassEntryLightModeShift) & 0xFFu);
        const int passNumber = int(flags & kPassEntryPassMask);
        const int subShaderIndex = subShaders[index];

        ForwardDrawState& state = states[current];
        state.rendererType = renderer.GetRendererType();
        state.transformType = node.transformType;
        state.invScale = node.invScale;
        state.lodFade = node.lodFade;
        state.material = object.material;
        state.shader = object.shader;
        state.subShaderIndex = subShaderIndex;
        state.lightMode = lightMode;
        state.passNumber = passNumber;
        state.receiveShadows = 0;
        state.lightmapIndex = object.lightmapIndex;
        state.lightmapScaleOffset = object.staticBatchIndex != 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f)
                                                                 : renderer.GetLightmapScaleOffset();
        state.customPropertiesHash = renderer.GetCustomPropertiesHash();

        const bool soloDraw = object.staticBatchIndex == 0 &&
                              (drawsPrePassLeftovers || (flags & kPassEntryMultiPass) != 0);
        bool changed = false;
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
        renderer.ApplyPropertyBlockToMaterial(*object.material, object.shader, subShaderIndex);

        if (changed)
        {
            // The "ALWAYS" passes take no lighting.
            device.DisableLights(0);
            SetSHConstants(device, kZeroSH);
            SetupLightmaps(lightmaps, object.lightmapIndex < 254 ? int(object.lightmapIndex) : -1,
                           state.lightmapScaleOffset, false);
            channels = object.material->SetPassWithShader(passNumber, object.shader, subShaderIndex);
            havePrevious = true;
            current = 1 - current;
        }
        if (channels != nullptr)
        {
            if (auto* batchable = dynamic_cast<IBatchableRenderer*>(&renderer))
            {
                batch.Add(batchable, object.subsetIndex, channels, node.worldMatrix, node.transformType);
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
    batch.Flush();
    if (scissorWasOn)
        device.SetScissorRect(scissorRect);
    else
        device.DisableScissor();
    renderables.DrawRemaining();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(loop.worldToCamera);
}
