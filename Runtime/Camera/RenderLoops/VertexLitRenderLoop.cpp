/*
 * Draws a list of render objects with per-object vertex lights and lightmaps. ListVertexLitPasses
 * turns the objects into sorted entries, one for each pass that suits the object, and BuildLists
 * packs the objects' vertex lights into one byte array. RenderVertexLit then walks the entries,
 * applies pass state where it differs from what was applied last, and draws through the batcher or
 * the renderer itself. Entries, sub-shader indices and light offsets all refer to positions in the
 * same object list, so that list must not change between the steps.
 */
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"

#include "Runtime/Camera/RenderLoops/LoopDrawState.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Lighting/ForwardLights.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/SubShader.h"

namespace
{
// One object's vertex lights in the loop's byte array: a count, then the light pointers.
struct VertexLightList
{
    int count;
    const ActiveLight* const* lights;
};

// Reads back a list packed by BuildVertexLights. The count sits at the start of a slot as wide as
// a pointer and the light pointers follow it: with 8-byte pointers and offset 32, the count is at
// 32 and the lights start at 40. SIZE_MAX marks an object without lights. The result points into
// bytes, so it holds only until that array changes.
VertexLightList ReadVertexLights(const DynamicArray<uint8_t>& bytes, size_t offset)
{
    VertexLightList list{0, nullptr};
    if (offset == SIZE_MAX)
        return list;
    int32_t count = 0;
    std::memcpy(&count, bytes.data() + offset, sizeof(count));
    list.count = count;
    list.lights = reinterpret_cast<const ActiveLight* const*>(bytes.data() + offset + sizeof(const ActiveLight*));
    return list;
}

// The state a pass entry needs: the object's part and its vertex lights.
struct VertexLitDrawState : LoopDrawState
{
    VertexLightList lights{0, nullptr};

    // Lights are compared by pointer and in order, so the same two lights listed the other way
    // round count as a change. The counts are compared first, which lets one limit index both
    // lists.
    bool Equals(const VertexLitDrawState& o) const
    {
        if (this == &o)
            return true;
        if (!SameObject(o))
            return false;
        if ((lights.lights == nullptr) != (o.lights.lights == nullptr) || lights.count != o.lights.count)
            return false;
        for (int i = 0; i < lights.count; ++i)
            if (lights.lights[i] != o.lights.lights[i])
                return false;
        return true;
    }
};

// An index already set on the object wins; only -1 asks the shader for its vertex-lit slot. The
// index used goes back through the reference, and the result is null without a runtime shader or
// with a negative index.
const Surfex::SubShader* ChooseVertexLitSubShader(const RenderObject& object, bool lightmapped, int& index)
{
    index = object.subShaderIndex;
    const Surfex::RuntimeShader* shader = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
    if (shader == nullptr)
    {
        index = -1;
        return nullptr;
    }
    if (index == -1)
        index = shader->GetRenderPathSubShader(lightmapped ? Surfex::kRenderPathSlotVertexLitLightmapped
                                                           : Surfex::kRenderPathSlotVertexLit);
    return index >= 0 ? shader->GetSubShader(size_t(index)) : nullptr;
}

// The per-object vertex-light lists of the list being drawn, kept with their capacity between lists.
struct VertexLitScratch
{
    DynamicArray<uint8_t> bytes{kMemTempAlloc};
    // Offsets are kept rather than pointers, because the byte array may move when it grows.
    DynamicArray<size_t> offsets{kMemTempAlloc};
};

void BuildLists(const RenderObjectList& objects, const CullResults* results, VertexLitScratch& scratch)
{
    scratch.bytes.resize_uninitialized(0);
    // Room for a count slot and three lights per object: 100 objects with 8-byte pointers reserve
    // 3200 bytes.
    scratch.bytes.reserve(objects.size() * 4 * sizeof(const ActiveLight*));
    scratch.offsets.resize_uninitialized(objects.size());
    // The offsets hold one entry more than there are nodes, so a node's lights run from its own
    // offset to the next one. With offsets 0, 2, 2, 5 node 0 has two lights, node 1 none and node
    // 2 three.
    const bool haveLights = results != nullptr && results->objectLightOffsets.size() == results->nodes.size() + 1;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const VisibleNode& node = *objects[i].node;
        const int* indices = nullptr;
        int count = 0;
        if (haveLights)
        {
            // The index is worked out from the node's address, so an object gets lights only if
            // its node lies in results->nodes.
            const size_t nodeIndex = size_t(&node - results->nodes.data());
            if (nodeIndex < results->nodes.size())
            {
                const int first = results->objectLightOffsets[nodeIndex];
                indices = results->objectLightIndices.data() + first;
                count = results->objectLightOffsets[nodeIndex + 1] - first;
            }
        }
        if (count == 0)
        {
            scratch.offsets[i] = SIZE_MAX;
            continue;
        }
        scratch.offsets[i] = BuildVertexLights(scratch.bytes, indices, count, results->activeLights, node);
    }
}
} // namespace

bool VertexLitPassApplies(uint32_t qualityOptions, uint32_t requiredOptions, int lightMode, bool isLightmapped,
                          bool useRGBMLightmaps)
{
    // A required bit that is not granted survives the mask: required 1 with quality 0 leaves 1 and
    // the pass is refused, while required 0 always gets through.
    if ((requiredOptions & ~qualityOptions) != 0)
        return false;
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

bool IsVertexLitLightmapped(int lightmapIndex, const LightmapSet& lightmaps)
{
    // SetupLightmaps makes the same test, so the passes chosen here agree with the keywords set
    // when drawing.
    return lightmapIndex >= 0 && lightmapIndex < lightmaps.count && lightmaps.entries != nullptr &&
           lightmaps.entries[lightmapIndex].lightmap != 0;
}

void ListVertexLitPasses(const RenderObjectList& objects, bool isOpaque, const LightmapSet& lightmaps,
                         DynamicArray<PassEntry>& entries, DynamicArray<int>& subShaders)
{
    const uint32_t qualityOptions = GetSoftVegetation() ? 1u : 0u;
    const bool useRGBMLightmaps = UseRGBMLightmaps();
    entries.resize_uninitialized(0);
    entries.reserve(objects.size());
    subShaders.resize_uninitialized(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const RenderObject& object = objects[i];
        const bool lightmapped = IsVertexLitLightmapped(int(object.lightmapIndex), lightmaps);
        int subShaderIndex = -1;
        const Surfex::SubShader* subShader = ChooseVertexLitSubShader(object, lightmapped, subShaderIndex);
        // The array was resized without initialising, so each slot is written before the loop can
        // skip the object. Objects left at -1 get no entries, so the draw loop never reads that
        // value.
        subShaders[i] = subShader != nullptr ? subShaderIndex : -1;
        if (subShader == nullptr)
            continue;
        const int passCount = subShader->GetPassCount();
        int accepted = 0;
        // The passes are walked twice because the first entry must already know whether a second
        // one follows. Counting stops at two, since more makes no difference to the flag.
        for (int p = 0; p < passCount && accepted < 2; ++p)
        {
            const Surfex::Pass* pass = subShader->GetPass(size_t(p));
            if (pass != nullptr &&
                VertexLitPassApplies(qualityOptions, pass->GetOptions(), pass->GetLightMode(), lightmapped, useRGBMLightmaps))
                ++accepted;
        }
        bool first = true;
        for (int p = 0; p < passCount; ++p)
        {
            const Surfex::Pass* pass = subShader->GetPass(size_t(p));
            if (pass == nullptr ||
                !VertexLitPassApplies(qualityOptions, pass->GetOptions(), pass->GetLightMode(), lightmapped, useRGBMLightmaps))
                continue;
            // Pass 3, as the first of two accepted passes, becomes 0x30003: the pass number in the
            // low bits, then bits 16 and 17.
            uint32_t flags = uint32_t(p) & kPassEntryPassMask;
            if (first)
                flags |= kVertexLitEntryFirstPass;
            if (accepted >= 2)
                flags |= kVertexLitEntryMultiPass;
            first = false;
            entries.push_back(MakePassEntry(uint32_t(i), flags));
        }
    }
    SortPassEntries(objects, entries.data(), entries.size(), isOpaque ? kSortVertexLitOpaque : kSortVertexLitTransparent);
}

void RenderVertexLit(RenderLoop& loop, RenderObjectList& objects, bool isOpaque)
{
    GfxDevice& device = GetGfxDevice();
    const LightmapSet lightmaps = GetSceneLightmaps();
    DynamicArray<PassEntry>& entries = loop.forwardPassEntries;
    DynamicArray<int>& subShaders = loop.forwardSubShaders;
    ListVertexLitPasses(objects, isOpaque, lightmaps, entries, subShaders);
    // Shared by all calls, so the light lists read from it are good only until the next call
    // rebuilds them.
    static VertexLitScratch s_Scratch;
    BuildLists(objects, loop.cullResults, s_Scratch);

    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    RenderTexture* target = loop.camera.GetCurrentTargetTexture();
    // Colours are converted on write only in linear colour space, and then only for the back
    // buffer (no target) or a target with sRGB read/write.
    const bool srgbWrite = linear && (target == nullptr || target->GetSRGBReadWrite());
    device.SetViewMatrix(loop.worldToCamera);
    device.SetSRGBWrite(srgbWrite);
    if (isOpaque)
        loop.camera.Clear(false);

    CameraRenderableCursor renderables(loop, *loop.cullResults);
    RenderSettings* settings = GetRenderSettingsPtr();
    BatchRenderer batch;
    // One slot is filled for the current entry while the other holds the state applied last. The
    // slots swap only after an apply; otherwise the next entry overwrites the same slot.
    VertexLitDrawState states[2];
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
        // When the queue rises, the pending batch is flushed before the camera renderables, so
        // geometry of the lower queue is drawn ahead of them. The very low start value makes the
        // first entry come through here too.
        if (object.queue > lastQueue)
        {
            batch.Flush();
            renderables.DrawUpTo(object.queue);
            lastQueue = object.queue;
        }
        const int passNumber = int(flags & kPassEntryPassMask);
        const int subShaderIndex = subShaders[index];
        VertexLitDrawState& state = states[current];
        state.SetObject(object, subShaderIndex, passNumber);
        state.lights = ReadVertexLights(s_Scratch.bytes, s_Scratch.offsets[index]);

        // An object with several passes that is not in a static batch applies its state for each
        // entry. The flush that goes with it keeps the entry out of the batch before it.
        const bool multiPass = object.staticBatchIndex == 0 && (flags & kVertexLitEntryMultiPass) != 0;
        const bool apply = multiPass || !havePrevious || !state.Equals(states[1 - current]);
        if (apply)
            batch.Flush();

        // Identity while state is set up; the object's own matrix is given to the batch or set
        // just before a direct draw.
        device.SetWorldMatrix(Matrix4x4f::Identity());
        if (settings != nullptr)
            settings->ApplyAmbient();
        SetObjectScaleAndLODFade(device, node.lodFade, node.invScale);
        renderer.ApplyPropertyBlockToMaterial(*object.material, object.shader, subShaderIndex);
        if (apply)
        {
            const int lightmapIndex = IsVertexLitLightmapped(int(object.lightmapIndex), lightmaps)
                                          ? int(object.lightmapIndex)
                                          : -1;
            SetupLightmaps(lightmaps, lightmapIndex, state.lightmapScaleOffset, true);
            SetupVertexLights(state.lights.count, state.lights.lights);
            // The bindings stay in use for following entries with equal state. When they are null,
            // nothing is drawn until another apply returns some.
            channels = object.material->SetPassWithShader(passNumber, object.shader, subShaderIndex);
            havePrevious = true;
            current = 1 - current;
        }
        if (channels != nullptr)
        {
            if (auto* batchable = dynamic_cast<IBatchableRenderer*>(&renderer))
                batch.Add(batchable, object.subsetIndex, channels, node.worldMatrix, node.transformType);
            else
            {
                // A direct draw must not overtake geometry still waiting in the batch.
                batch.Flush();
                SetWorldMatrixAndType(device, node.worldMatrix, node.transformType);
                renderer.Render(object.subsetIndex, *channels);
            }
        }
    }
    // The last batch has to go out while its state and the sRGB write setting are still in force.
    batch.Flush();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(loop.worldToCamera);
    renderables.DrawRemaining();
}

const RenderLoopPathHooks& GetPlayerRenderLoopPathHooks()
{
    // Built once, on the first call; later calls return the same object.
    static const RenderLoopPathHooks s_Hooks = [] {
        RenderLoopPathHooks hooks{};
        hooks.renderVertexLit = &RenderVertexLit;
        hooks.renderPrePass = &RenderPrePass;
        hooks.renderCameraDepthTextures = &RenderPrePassCameraDepthTextures;
        return hooks;
    }();
    return s_Hooks;
}
