/*
 * Ranks the lights that reach one object, records how they light it, and later puts that record on
 * the graphics device. The build functions append a record to a shared byte buffer and return its
 * byte offset. For forward passes, a light becomes the main light, an additive light, one of four
 * vertex lights or part of 27 spherical harmonics (SH) values, which also take ambient and light
 * probes. The set-up functions turn records into shader values, keywords and fixed-function
 * lights. Records point into the ActiveLights array, so it must stay unchanged until set-up has
 * run.
 */
#include "Runtime/Camera/Lighting/ForwardLights.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/LightSceneSettings.h"
#include "Runtime/Camera/Lighting/SHConstants.h"
#include "Runtime/Foundation/Math/Simd.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Importance records of one object: on the stack for the usual few lights, else in a buffer kept between
// objects so that a frame allocates nothing once it has seen its largest object.
constexpr int kInlineLights = 32;

volatile float s_OpaqueZero = 0.0f;

// One buffer shared by the build functions: it only grows, and the next object with more than
// kInlineLights lights overwrites it. The records in it are therefore good only until the current
// build returns.
std::vector<LightImportance>& ImportanceScratch()
{
    static std::vector<LightImportance> s_Scratch;
    return s_Scratch;
}

// Vertex lights are taken while fewer than four are held, and the faded additive light may go in front of
// them: at most five before the cap.
struct VertexLightList
{
    const ActiveLight* lights[5];
    int count = 0;
    void PushBack(const ActiveLight* light) { lights[count++] = light; }
    // Moves the held lights up one slot, from the last down so that none is overwritten. There is
    // no bounds check: it needs at most four lights held, and the caller cuts the list back to
    // four afterwards.
    void PushFront(const ActiveLight* light)
    {
        for (int i = count; i > 0; --i)
            lights[i] = lights[i - 1];
        lights[0] = light;
        ++count;
    }
};

// Gives -1 for a name that is not a built-in vector; SetVector then skips the write.
int BuiltinVector(const char* name)
{
    int index = -1;
    return FindBuiltinVector(name, index) ? index : -1;
}

int BuiltinMatrix(const char* name)
{
    int index = -1;
    return FindBuiltinMatrix(name, index) ? index : -1;
}

// Indexes of the shader values and the keyword set here. The names are looked up once, when
// Params() is first called, and the results are kept from then on.
struct ForwardParams
{
    int lightColor0 = BuiltinVector("_LightColor0");
    int worldSpaceLightPos0 = BuiltinVector("_WorldSpaceLightPos0");
    int lightMatrix0 = BuiltinMatrix("_LightMatrix0");
    int posX = BuiltinVector("kavra_4LightPosX0");
    int posY = BuiltinVector("kavra_4LightPosY0");
    int posZ = BuiltinVector("kavra_4LightPosZ0");
    int atten = BuiltinVector("kavra_4LightAtten0");
    int colors[4] = {BuiltinVector("kavra_LightColor0"), BuiltinVector("kavra_LightColor1"),
                     BuiltinVector("kavra_LightColor2"), BuiltinVector("kavra_LightColor3")};
    int vertexLightOn = GetShaderKeywordIndex("VERTEXLIGHT_ON");
};

const ForwardParams& Params()
{
    static const ForwardParams s_Params;
    return s_Params;
}

void SetVector(GfxDevice& device, int index, const Vector4f& value)
{
    if (index >= 0)
        device.GetBuiltinParamValues().GetVector(index) = value;
}

// Converts the colour only in linear colour space; alpha is passed through unconverted in both
// cases.
ColorRGBAf LinearColor(const ColorRGBAf& color)
{
    if (GetActiveColorSpace() != kLinearColorSpace)
        return color;
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

// Rounds the buffer's size up to pointer alignment, since the blocks hold pointers: with 8-byte
// pointers a size of 13 gives 16, and 16 stays 16.
size_t AlignedEnd(const DynamicArray<uint8_t>& buffer)
{
    const size_t alignment = alignof(const ActiveLight*);
    return (buffer.size() + alignment - 1) / alignment * alignment;
}

// The first argument is a position in the sorted order, not an index into the ActiveLights array.
float Importance(int imp, const LightImportance* sorted)
{
    return sorted[imp].importance;
}
} // namespace

int GetMaxVertexLights()
{
    const int caps = GetGraphicsCaps().maxLights;
    return std::min(caps, int(kMaxSupportedVertexLights));
}

// Writes count records to out, most important first; out needs room for them. A record's index
// refers to activeLights.lights, so the light can still be found after sorting.
void SortLightsByImportance(const int* lightIndices, int count, const ActiveLights& activeLights,
                            const Vector3f& centre, LightImportance* out)
{
    for (int k = 0; k < count; ++k)
    {
        const int index = lightIndices[k];
        const ActiveLight& active = activeLights.lights[size_t(index)];
        const Light& light = *active.light;
        const ColorRGBAf& c = light.GetColor();
        // Intensity times the brightness of the colour, with green weighing most. The colour is
        // used as stored, without a conversion to linear space.
        float importance = light.GetIntensity() * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
        if (light.GetType() == kLightDirectional)
        {
            if (light.GetShadows() != kLightShadowsNone)
                importance *= 16.0f;
        }
        else
        {
            const float range = light.GetRange();
            // Falls off with the squared distance from the object's centre: at range 10 and
            // distance 10 the divisor is 1 + 0.25 * 100 = 26, so the light keeps about 4% of its
            // importance.
            importance *= 1.0f / (1.0f + (25.0f / (range * range)) * SqrMagnitude(centre - light.GetWorldPosition()));
        }
        // The offset puts the render modes in separate bands. With intensity at most 8 and colour
        // channels up to 1, a shadowed directional light reaches 8 * 16 = 128, far below 1000.
        // BuildForwardLights relies on this: a gap of 1000 or more between neighbours tells it
        // that they lie in different bands.
        if (active.renderMode == kLightRenderModeImportant)
            importance += 1000.0f;
        else if (active.renderMode == kLightRenderModeNotImportant)
            importance -= 1000.0f;
        out[k] = LightImportance{index, importance};
    }
    // Objects have a few lights: an insertion sort for those, a comparison sort beyond.
    if (count <= 16)
    {
        // The strict comparison keeps lights of equal importance in their incoming order.
        // std::sort below gives no such promise, so with more than 16 lights ties may come out in
        // another order.
        for (int i = 1; i < count; ++i)
        {
            const LightImportance record = out[i];
            int j = i - 1;
            while (j >= 0 && out[j].importance < record.importance)
            {
                out[j + 1] = out[j];
                --j;
            }
            out[j + 1] = record;
        }
        return;
    }
    std::sort(out, out + count,
              [](const LightImportance& a, const LightImportance& b) { return a.importance > b.importance; });
}

namespace
{
// Adds to sh without clearing it. The layout is three channels per basis function, sh[3 * k + ch].
// The colour space comes in as an argument so that a loop over many lights asks for it once.
void AddLightToSHInSpace(const VisibleNode& node, const ActiveLight& active, float sh[27], float weight, bool linear)
{
    const Light& light = *active.light;
    const Vector3f centre = node.worldAABB.GetCenter();

    // 1. Direction towards the light.
    Vector3f d(0.0f, 0.0f, 0.0f);
    if (light.GetType() == kLightDirectional)
        d = light.GetBackwardDirection();
    else
    {
        const Vector3f towards = light.GetWorldPosition() - centre;
        const float length = Magnitude(towards);
        // A light almost at the object's centre has no usable direction. d then stays zero, which
        // avoids dividing by a tiny length and leaves the three terms linear in d at zero.
        if (length > 1e-5f)
            d = towards / length;
    }

    // 2. Strength, for local lights attenuated over the object's size and distance.
    float s = light.GetIntensity();
    if (light.GetType() != kLightDirectional)
    {
        // Brings the local half-size to world scale; m is its squared length, compared below with
        // the squared range.
        const Vector3f extents = node.localAABB.GetExtent() / node.invScale;
        const float m = SqrMagnitude(extents);
        const float r2 = light.GetRange() * light.GetRange();
        if (m > r2)
            s *= r2 / m;
        const float distanceSquared = SqrMagnitude(centre - light.GetWorldPosition());
        // The larger of object size and distance counts, so a light inside a big object does not
        // light it at full strength. With range 10 and m = 400, the step above gives 100 / 400 =
        // 0.25; here the divisor is 1 + 0.25 * 400 = 101 for any centre distance up to 20.
        s *= 1.0f / (1.0f + (25.0f / r2) * std::max(m, distanceSquared));
    }

    // 3-4. The colour projected on the nine basis functions.
    ColorRGBAf c = light.GetColor();
    if (linear)
        c = ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
    const float basis[9] = {0.2820948f,
                            -0.48860252f * d.y,
                            0.48860252f * d.z,
                            -0.48860252f * d.x,
                            1.0925485f * d.x * d.y,
                            -1.0925485f * d.y * d.z,
                            0.9461747f * (d.z * d.z - 0.33333334f),
                            -1.0925485f * d.x * d.z,
                            0.54627424f * (d.x * d.x - d.y * d.y)};
    const float channel[3] = {c.r, c.g, c.b};
    for (int ch = 0; ch < 3; ++ch)
    {
        const float v = 2.0f * weight * s * channel[ch] * 2.956793f;
        for (int k = 0; k < 9; ++k)
            sh[3 * k + ch] += v * basis[k];
    }
}

} // namespace

// Adds one light's share to the caller's coefficients, asking for the active colour space on each
// call.
void AddLightToSH(const VisibleNode& node, const ActiveLight& light, float sh[27], float weight)
{
    AddLightToSHInSpace(node, light, sh, weight, GetActiveColorSpace() == kLinearColorSpace);
}

// Returns an offset instead of a pointer because a later build may grow the buffer and move its
// storage. lightIndices refer to activeLights.lights. With vertexLightsOnly, the block holds just
// vertex lights: its SH stays zero and it has no main light.
size_t BuildForwardLights(DynamicArray<uint8_t>& buffer, const int* lightIndices, int count,
                          const ActiveLights& activeLights, const VisibleNode& node, bool objectLightmapped,
                          bool dualLightmaps, bool vertexLightsOnly, int pixelLightCount, bool noAddPass,
                          const ColorRGBAf& ambient)
{
    // 1. Light probes and the layer.
    BaseRenderer* renderer = node.renderer;
    LightProbes* probes = nullptr;
    bool usesLightProbes = false;
    if (renderer != nullptr && renderer->GetRendererType() != kRendererIntermediate && renderer->GetUseLightProbes())
    {
        probes = GetLightProbes();
        // True only when renderer is not null, which the probe step at the end depends on. Having
        // a probe set without tetrahedra counts as having none.
        usesLightProbes = probes != nullptr && probes->GetTetrahedraCount() > 0;
    }
    // An object without a renderer is treated as being on layer 0. The mask keeps the shift below
    // 32, where it is defined.
    const uint32_t layerBit = renderer != nullptr ? 1u << (uint32_t(renderer->GetLayer()) & 31u) : 1u;

    // 2. Off-screen lights come last: the forward passes leave them out.
    int n = count > 0 ? count : 0;
    if (!vertexLightsOnly)
        for (int k = 0; k < n; ++k)
            if (activeLights.lights[size_t(lightIndices[k])].offScreen)
            {
                // Cuts the list at the first off-screen light, so the indices must keep the group
                // order of ActiveLights: a visible light listed after an off-screen one would be
                // dropped too.
                n = k;
                break;
            }

    // 3. Importance order.
    LightImportance inlineRecords[kInlineLights];
    LightImportance* sorted = inlineRecords;
    if (n > kInlineLights)
    {
        std::vector<LightImportance>& scratch = ImportanceScratch();
        if (scratch.size() < size_t(n))
            scratch.resize(size_t(n));
        sorted = scratch.data();
    }
    SortLightsByImportance(lightIndices, n, activeLights, node.worldAABB.GetCenter(), sorted);

    // 4. The block, with room for every light and one more.
    const size_t offset = AlignedEnd(buffer);
    // A light takes at most one pointer in the sorting loop, but the faded additive light may be
    // listed a second time as a vertex light, hence n + 1. This resize may move the storage, so
    // the block's address is taken after it; finish cuts off the unused room.
    buffer.resize_uninitialized(offset + sizeof(ForwardLightBlock) + sizeof(const ActiveLight*) * size_t(n + 1));
    // Built in place: a copy made on the stack would be read back in wide loads right after its narrow
    // stores.
    ForwardLightBlock& block = *new (buffer.data() + offset) ForwardLightBlock;
    // Zeroed four floats at a time: a memset of this size becomes a string store, slow to start and slow
    // to read back from. The zero is read from memory so that the compiler cannot turn the stores into
    // that memset again.
    const simd::Float4 zero = simd::Splat(s_OpaqueZero);
    for (int k = 0; k + 4 <= 27; k += 4)
        simd::Store4(block.sh + k, zero);
    // The loop above covers 24 of the 27 floats in six stores; a seventh would write past the
    // array, so the last three are set singly.
    block.sh[24] = block.sh[25] = block.sh[26] = 0.0f;
    block.mainLight = nullptr;
    block.addLightCount = 0;
    block.vertexLightCount = 0;
    block.lastAddLightFade = 1.0f;
    block.lastVertexLightFade = 1.0f;
    const ActiveLight** lights = reinterpret_cast<const ActiveLight**>(buffer.data() + offset + sizeof(ForwardLightBlock));
    // At most four vertex lights remain (copied one by one: a copy of a variable length becomes a call).
    auto finish = [&](int vertexCount, const ActiveLight* const* vertexLights) {
        // Vertex lights follow directly after the additive ones, so addLightCount must be final
        // when finish runs.
        const ActiveLight** vertexOut = lights + block.addLightCount;
        if (vertexCount > 0)
            vertexOut[0] = vertexLights[0];
        if (vertexCount > 1)
            vertexOut[1] = vertexLights[1];
        if (vertexCount > 2)
            vertexOut[2] = vertexLights[2];
        if (vertexCount > 3)
            vertexOut[3] = vertexLights[3];
        block.vertexLightCount = vertexCount;
        buffer.resize_uninitialized(offset + block.GetSize());
        return offset;
    };

    // 5. Vertex-lit passes: the most important lights as vertex lights.
    if (vertexLightsOnly)
    {
        // The sorted order makes this a plain prefix: with 6 lights and a limit of 4, the 4 most
        // important are kept and the others dropped.
        const int vertexCount = std::min(GetMaxVertexLights(), n);
        for (int j = 0; j < vertexCount; ++j)
            lights[j] = &activeLights.lights[size_t(sorted[j].index)];
        block.vertexLightCount = vertexCount;
        buffer.resize_uninitialized(offset + block.GetSize());
        return offset;
    }

    // 6. The camera's main light, unless this object leaves baked lights to the probes.
    if (activeLights.hasMainLight && !activeLights.lights.empty())
    {
        const ActiveLight& main = activeLights.lights[0];
        // The first light in the array is the camera's main light when hasMainLight is set. It
        // must also reach this object's layer and have no cookie. Without dual lightmaps, an
        // object using probes refuses a main light in Auto lightmapping mode. If it is refused,
        // the loop below may choose another directional light.
        if ((main.cullingMask & layerBit) != 0 && !main.hasCookie &&
            !(!dualLightmaps && usesLightProbes && main.lightmapMode == kLightmappingAuto))
            block.mainLight = &main;
    }

    // 7. Ambient.
    block.sh[0] = ambient.r * 3.5449078f;
    // This factor times the first basis value, 3.5449078 * 0.2820948, is 1, so evaluating that
    // constant term gives the ambient colour back.
    block.sh[1] = ambient.g * 3.5449078f;
    block.sh[2] = ambient.b * 3.5449078f;

    // 8. Each light to the base pass, an additive pass, the vertex lights or the SH.
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    VertexLightList vertex;
    int fadedAddEntry = -1;
    // Goes from the most to the least important light, so the additive places and then the four
    // vertex places fill in that order. What remains goes into the SH, as do directional lights
    // that got no earlier place. A lightmapped object drops these leftovers instead.
    for (int i = 0; i < n; ++i)
    {
        const ActiveLight& light = activeLights.lights[size_t(sorted[i].index)];
        const int renderMode = light.renderMode;
        // Marks a light of mode 0 on a lightmapped object. Such a light is not promoted to main
        // light below, and is not skipped if it already is one: it competes for an additive pass.
        const bool realTimeOnLightmapped = objectLightmapped && light.lightmapMode == 0;
        if (&light == block.mainLight && !realTimeOnLightmapped)
            continue;
        if (block.mainLight == nullptr && light.type == kLightDirectional &&
            renderMode != kLightRenderModeNotImportant && !realTimeOnLightmapped && !light.hasCookie)
            block.mainLight = &light;
        else if ((renderMode == kLightRenderModeImportant ||
                  (renderMode != kLightRenderModeNotImportant && block.addLightCount < pixelLightCount)) &&
                 !noAddPass)
        {
            // Important lights ignore the pixel light limit but still count towards it. With a
            // limit of 2 and the order Important, Auto, Auto, the first two become additive, the
            // second is remembered as the faded entry, and the third goes on to the later
            // branches. If important lights alone reach the limit, no entry is remembered.
            lights[block.addLightCount++] = &light;
            if (renderMode != kLightRenderModeImportant && block.addLightCount == pixelLightCount)
                fadedAddEntry = i;
        }
        else if (objectLightmapped)
        {
        }
        else if (light.type == kLightDirectional || vertex.count > 3)
            AddLightToSHInSpace(node, light, block.sh, 1.0f, linear);
        else
            vertex.PushBack(&light);
    }
    // Taken before the faded additive light may be put in front, because the vertex fade below
    // needs the count from the sorting loop.
    const int vertexBefore = vertex.count;

    // 9. The last additive light fades out where the next light is nearly as important; the rest of it
    // lights the object per vertex (or through the SH for a directional light).
    bool capped = false;
    const int t = fadedAddEntry;
    // Both neighbours must exist, and the gap between them must stay within one render-mode band.
    if (t > 0 && t < n - 1 && Importance(t - 1, sorted) - Importance(t + 1, sorted) < 1000.0f)
    {
        // Compares the light's lead over the next one with the whole gap between its neighbours.
        // Importances 0.9, 0.5 and 0.4 give 0.1 / 0.501, about 0.2, so 0.8 is left for the vertex
        // lights or the SH. A light equal to its successor fades to 0, which hides the switch when
        // the two trade places. The 0.001 prevents 0 / 0 when the three are equal.
        const float fade = std::clamp((Importance(t, sorted) - Importance(t + 1, sorted)) /
                                          (Importance(t - 1, sorted) - Importance(t + 1, sorted) + 0.001f),
                                      0.0f, 1.0f);
        block.lastAddLightFade = fade;
        if (!objectLightmapped)
        {
            const ActiveLight& light = activeLights.lights[size_t(sorted[t].index)];
            if (light.type == kLightDirectional)
                AddLightToSHInSpace(node, light, block.sh, 1.0f - fade, linear);
            else
            {
                // Put in front because SetupForwardBaseLights gives the remaining share, 1 -
                // lastAddLightFade, to slot 0.
                vertex.PushFront(&light);
                if (vertex.count > 4)
                {
                    // The fifth entry is the least important vertex light; it is dropped without
                    // being added to the SH.
                    vertex.count = 4;
                    capped = true;
                }
            }
        }
    }

    // 10. The last vertex light fades likewise.
    if (vertex.count > 0)
    {
        block.lastVertexLightFade = 1.0f;
        // Position in the sorted order used for the fade. With 2 additive lights and 4 vertex
        // lights from the loop, m is 5, or 4 when the insertion in front pushed the last one out.
        const int m = block.addLightCount + vertexBefore - 1 - (capped ? 1 : 0);
        if (m > 0 && m < n - 1 && Importance(m - 1, sorted) - Importance(m + 1, sorted) < 1000.0f)
            block.lastVertexLightFade =
                std::clamp((Importance(m, sorted) - Importance(m + 1, sorted)) /
                               (Importance(m - 1, sorted) - Importance(m + 1, sorted) + 0.001f),
                           0.0f, 1.0f);
    }

    // 11. The light probes at the renderer's probe position, from its remembered cell.
    if (usesLightProbes)
    {
        float probeSH[27];
        float weights[4];
        float sweep = 0.0f;
        int cell = -1;
        probes->GetInterpolatedLightProbe(renderer->GetLightProbePosition(node.worldAABB.GetCenter()), renderer,
                                          probeSH, cell, weights, sweep);
        // Added on top of the ambient and the lights already gathered. Of the values the probe
        // call fills in, only the coefficients are used here.
        for (int k = 0; k < 27; ++k)
            block.sh[k] += probeSH[k];
    }
    return finish(vertex.count, vertex.lights);
}

// Appends a smaller record for vertex-lit drawing: a count, then that many light pointers, most
// important first. Off-screen lights are not cut here. As above, the result is a byte offset into
// the buffer.
size_t BuildVertexLights(DynamicArray<uint8_t>& buffer, const int* lightIndices, int count,
                         const ActiveLights& activeLights, const VisibleNode& node)
{
    const int n = count > 0 ? count : 0;
    LightImportance inlineRecords[kInlineLights];
    LightImportance* sorted = inlineRecords;
    if (n > kInlineLights)
    {
        std::vector<LightImportance>& scratch = ImportanceScratch();
        if (scratch.size() < size_t(n))
            scratch.resize(size_t(n));
        sorted = scratch.data();
    }
    SortLightsByImportance(lightIndices, n, activeLights, node.worldAABB.GetCenter(), sorted);
    const int k = std::min(GetMaxVertexLights(), n);
    const size_t offset = AlignedEnd(buffer);
    // The count gets a pointer-sized slot so that the pointers after it stay aligned. With 8-byte
    // pointers, 3 lights take 8 + 24 = 32 bytes. Only the first four bytes of the slot are
    // written, so it must be read back as a 32-bit integer.
    buffer.resize_uninitialized(offset + sizeof(const ActiveLight*) + sizeof(const ActiveLight*) * size_t(k));
    const int32_t count32 = k;
    std::memcpy(buffer.data() + offset, &count32, sizeof(count32));
    const ActiveLight** lights = reinterpret_cast<const ActiveLight**>(buffer.data() + offset + sizeof(const ActiveLight*));
    for (int j = 0; j < k; ++j)
        lights[j] = &activeLights.lights[size_t(sorted[j].index)];
    return offset;
}

// Device set-up -----------------------------------------------------------------------------------------

void SetupForwardBaseLights(const ForwardLightBlock& block)
{
    GfxDevice& device = GetGfxDevice();
    const ForwardParams& params = Params();

    // 1. The SH.
    SetSHConstants(device, block.sh);

    // 2. Four vertex-light slots.
    float posX[4] = {0, 0, 0, 0}, posY[4] = {0, 0, 0, 0}, posZ[4] = {0, 0, 0, 0}, atten[4] = {1, 1, 1, 1};
    // Unused slots keep a black colour and so add no light, whatever their position.
    Vector4f colors[4] = {Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0)};
    // The shader values have room for four lights, while a block built for vertex-lit passes may
    // hold more.
    const int vertexCount = std::min(block.vertexLightCount, 4);
    const ActiveLight* const* vertexLights = block.GetVertexLights();
    for (int j = 0; j < vertexCount; ++j)
    {
        const Light& light = *vertexLights[j]->light;
        float w = 2.0f * light.GetIntensity();
        // A faded additive light placed in front gets the share its own pass leaves out: fade 0.2
        // and intensity 1 give 2 * 0.8 = 1.6. When this branch is taken for a lone vertex light,
        // lastVertexLightFade is not applied to it.
        if (j == 0 && block.lastAddLightFade != 1.0f)
            w *= 1.0f - block.lastAddLightFade;
        else if (j == block.vertexLightCount - 1)
            w *= block.lastVertexLightFade;
        const ColorRGBAf c = LinearColor(light.GetColor());
        colors[j] = Vector4f(c.r * w, c.g * w, c.b * w, c.a * w);
        const Vector3f& position = light.GetWorldPosition();
        posX[j] = position.x;
        posY[j] = position.y;
        posZ[j] = position.z;
        atten[j] = LightQuadraticAttenuation(light.GetRange());
    }

    // 3. The vertex-light values and keyword.
    ShaderKeywordSet& keywords = GetGlobalShaderKeywords();
    // Without vertex lights only the keyword is switched off; the old positions and colours stay
    // in the device's values.
    if (block.vertexLightCount > 0)
    {
        SetVector(device, params.posX, Vector4f(posX[0], posX[1], posX[2], posX[3]));
        SetVector(device, params.posY, Vector4f(posY[0], posY[1], posY[2], posY[3]));
        SetVector(device, params.posZ, Vector4f(posZ[0], posZ[1], posZ[2], posZ[3]));
        SetVector(device, params.atten, Vector4f(atten[0], atten[1], atten[2], atten[3]));
        for (int j = 0; j < 4; ++j)
            SetVector(device, params.colors[j], colors[j]);
        EnableShaderKeyword(keywords, params.vertexLightOn);
    }
    else
        DisableShaderKeyword(keywords, params.vertexLightOn);

    // 4. The main light.
    if (block.mainLight != nullptr)
    {
        // When there is no main light, only the light colour is set to black; the direction,
        // matrix and light keyword keep what the previous set-up left.
        const Light& light = *block.mainLight->light;
        const Vector3f back = light.GetBackwardDirection();
        // w = 0 marks the vector as a direction; SetupForwardAddLight uses w = 1 for a position.
        SetVector(device, params.worldSpaceLightPos0, Vector4f(back.x, back.y, back.z, 0.0f));
        if (params.lightMatrix0 >= 0)
            light.GetLightMatrix(light.GetWorldToLocalMatrix(),
                                 device.GetBuiltinParamValues().GetMatrix(params.lightMatrix0));
        light.SetLightKeyword();
        light.SetLightColorAndTexture(1.0f);
    }
    else
        SetVector(device, params.lightColor0, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

// Sets up one additive pass, overwriting the same light values and keyword as the base pass. The
// fade scales only the colour, so a light that is partly handed to the vertex lights or SH needs
// its block's lastAddLightFade here.
void SetupForwardAddLight(const ActiveLight& active, float fade)
{
    GfxDevice& device = GetGfxDevice();
    const ForwardParams& params = Params();
    const Light& light = *active.light;
    if (light.GetType() == kLightDirectional)
    {
        const Vector3f back = light.GetBackwardDirection();
        SetVector(device, params.worldSpaceLightPos0, Vector4f(back.x, back.y, back.z, 0.0f));
    }
    else
    {
        const Vector3f& position = light.GetWorldPosition();
        SetVector(device, params.worldSpaceLightPos0, Vector4f(position.x, position.y, position.z, 1.0f));
    }
    if (params.lightMatrix0 >= 0)
        light.GetLightMatrix(light.GetWorldToLocalMatrix(), device.GetBuiltinParamValues().GetMatrix(params.lightMatrix0));
    light.SetLightKeyword();
    light.SetLightColorAndTexture(fade);
}

// Fixed-function path: a negative count becomes 0 and a large one is cut to the device's limit.
// The scale is the light's own view fade, which is 1 in view and lower for off-screen lights.
void SetupVertexLights(int count, const ActiveLight* const* lights)
{
    const int used = std::max(0, std::min(GetGraphicsCaps().maxLights, count));
    for (int i = 0; i < used; ++i)
        lights[i]->light->SetupVertexLight(i, lights[i]->fade);
    // Runs even when no light is used, so that lights left on by an earlier object do not affect
    // this one.
    GetGfxDevice().DisableLights(used);
}
