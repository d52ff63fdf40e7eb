// The Metal device's state-object caches: pipeline, depth-stencil, sampler and vertex-descriptor states
// made once per key (compared byte for byte; keys are zero-filled before they are filled) and kept until
// the device goes, and the encoder state a draw applies once its pipeline is set.

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Metal/FixedFunctionMSL.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalPrograms.h"

namespace
{
// The index is the engine's blend code, so the order of the entries is the mapping itself. Code 5,
// for example, gives SourceAlpha and code 10 gives OneMinusSourceAlpha.
const MetalBlendFactor kBlendFactors[] = {
    MetalBlendFactor::Zero,
    MetalBlendFactor::One,
    MetalBlendFactor::DestinationColor,
    MetalBlendFactor::SourceColor,
    MetalBlendFactor::OneMinusDestinationColor,
    MetalBlendFactor::SourceAlpha,
    MetalBlendFactor::OneMinusSourceColor,
    MetalBlendFactor::DestinationAlpha,
    MetalBlendFactor::OneMinusDestinationAlpha,
    MetalBlendFactor::SourceAlphaSaturated,
    MetalBlendFactor::OneMinusSourceAlpha,
};
const MetalBlendOperation kBlendOps[] = {MetalBlendOperation::Add, MetalBlendOperation::Subtract,
                                         MetalBlendOperation::ReverseSubtract, MetalBlendOperation::Min,
                                         MetalBlendOperation::Max};
const MetalCompareFunction kCompareFunctions[] = {
    MetalCompareFunction::Always, MetalCompareFunction::Never,       MetalCompareFunction::Less,
    MetalCompareFunction::Equal,  MetalCompareFunction::LessEqual,   MetalCompareFunction::Greater,
    MetalCompareFunction::NotEqual, MetalCompareFunction::GreaterEqual, MetalCompareFunction::Always,
};
const MetalStencilOperation kStencilOps[] = {
    MetalStencilOperation::Keep,           MetalStencilOperation::Zero,
    MetalStencilOperation::Replace,        MetalStencilOperation::IncrementClamp,
    MetalStencilOperation::DecrementClamp, MetalStencilOperation::Invert,
    MetalStencilOperation::IncrementWrap,  MetalStencilOperation::DecrementWrap,
};
const MetalCullMode kCullModes[] = {MetalCullMode::None, MetalCullMode::Front, MetalCullMode::Back};

// Out-of-range codes read as the first entry, never past the table.
template <class T, size_t N> T Lookup(const T (&table)[N], int32_t value)
{
    // The first entry of each table passed here doubles as its default: Zero for a blend factor,
    // Add for a blend operation, Always for a comparison, Keep for a stencil operation and None
    // for culling. Putting something else first would change what a bad code does.
    return value >= 0 && size_t(value) < N ? table[value] : table[0];
}

// Turns a channel's format code and component count into a Metal vertex format. The arithmetic
// counts up from the smallest member of a family, so that family's enumerators must be
// consecutive: code 0 with 3 components is Float + 2, which is Float3. A count outside the
// family's range gives Invalid.
MetalVertexFormat VertexFormatFor(int format, int count)
{
    switch (format)
    {
    case 0:
        return count >= 1 && count <= 4 ? MetalVertexFormat(uint32_t(MetalVertexFormat::Float) + uint32_t(count - 1))
                                        : MetalVertexFormat::Invalid;
    case 1:
        return count >= 2 && count <= 4 ? MetalVertexFormat(uint32_t(MetalVertexFormat::Half2) + uint32_t(count - 2))
                                        : MetalVertexFormat::Invalid;
    case 2:
        return MetalVertexFormat::UChar4Normalized;
    case 3:
        return count >= 2 && count <= 4 ? MetalVertexFormat(uint32_t(MetalVertexFormat::UChar2) + uint32_t(count - 2))
                                        : MetalVertexFormat::Invalid;
    default:
        return MetalVertexFormat::Invalid;
    }
}

// The default-colour layout word: stream 4, offset 0, float, 4 components.
constexpr uint32_t kDefaultColorLayout = 4u | (0u << 8) | (0u << 16) | (4u << 24);
} // namespace

bool GfxDeviceMetal::ChannelLayoutLess::operator()(const MetalChannelLayoutKey& a, const MetalChannelLayoutKey& b) const
{
    if (a.strides != b.strides)
        return a.strides < b.strides;
    // The span runs from targetMask up to channels, so whatever the key declares between them is
    // compared as raw bytes, padding included. A key member placed outside that span needs its own
    // comparison, or two different layouts would share one cached descriptor.
    const size_t bindingBytes = offsetof(MetalChannelLayoutKey, channels) - offsetof(MetalChannelLayoutKey, targetMask);
    if (const int c = std::memcmp(&a.targetMask, &b.targetMask, bindingBytes); c != 0)
        return c < 0;
    if (const int c = std::memcmp(a.channels, b.channels, sizeof(a.channels)); c != 0)
        return c < 0;
    if (a.texGenPositionMask != b.texGenPositionMask)
        return a.texGenPositionMask < b.texGenPositionMask;
    if (a.texGenNormalMask != b.texGenNormalMask)
        return a.texGenNormalMask < b.texGenNormalMask;
    return a.programInputs < b.programInputs;
}

bool GfxDeviceMetal::ImmediateLayoutLess::operator()(const MetalImmediateLayoutKey& a,
                                                     const MetalImmediateLayoutKey& b) const
{
    // Both arrays must list the same members in the same order. A member added to the key but not
    // here would be ignored, and layouts differing only in it would share a descriptor.
    const int32_t x[5] = {a.texCoordCount, a.sourceMask, a.texGenPositionMask, a.texGenNormalMask, a.programInputs};
    const int32_t y[5] = {b.texCoordCount, b.sourceMask, b.texGenPositionMask, b.texGenNormalMask, b.programInputs};
    return std::lexicographical_compare(x, x + 5, y, y + 5);
}

MetalPipelineKey GfxDeviceMetal::BuildPipelineKey(const GpuProgram* vertex, const GpuProgram* fragment,
                                                  const MetalVertexDescriptorEntry* descriptor) const
{
    MetalPipelineKey key;
    // Zero also carries meaning: a colour slot past colorCount, or one without a texture, keeps
    // format 0, and GetPipelineState then sets up no blending for it.
    std::memset(&key, 0, sizeof(key));
    key.vertexProgram = vertex;
    key.fragmentProgram = fragment;
    key.vertexDescriptor = descriptor;
    key.blend = m_Blend;
    const MetalTargetSet& set = MetalGetActiveTargets();
    for (int i = 0; i < set.colorCount && i < 4; ++i)
        if (set.colors[i] != nullptr && set.colors[i]->texture)
            key.colorFormats[i] = uint64_t(set.colors[i]->texture.pixelFormat());
    if (set.depth != nullptr)
    {
        key.depthFormat = set.depth->texture ? uint64_t(set.depth->texture.pixelFormat()) : 0;
        key.stencilFormat = set.depth->secondTexture ? uint64_t(set.depth->secondTexture.pixelFormat()) : 0;
        key.hasStencil = set.depth->secondTexture ? 1 : 0;
    }
    // With no program in the vertex slot the fog mode is taken as 0, so fog changes then lead to
    // no extra pipelines.
    key.fogMode = m_Programs[kShaderVertex] != nullptr ? std::max(m_FogMode, 0) : 0;
    key.sampleCount = set.colors[0] != nullptr ? set.colors[0]->samples : 1;
    const DeviceDepthState* depth = m_Depth != nullptr ? m_Depth : m_DefaultDepth;
    key.depthWrite = depth != nullptr && depth->sourceState.depthWrite ? 1 : 0;
    return key;
}

MetalRenderPipelineState GfxDeviceMetal::GetPipelineState(const MetalPipelineKey& key)
{
    const auto found = m_Pipelines.find(key);
    if (found != m_Pipelines.end())
        return found->second;
    MetalRenderPipelineDescriptor d;
    d.depthAttachmentPixelFormat = MetalPixelFormat(key.depthFormat);
    d.stencilAttachmentPixelFormat = MetalPixelFormat(key.stencilFormat);
    d.sampleCount = uint64_t(std::max(key.sampleCount, 1));
    // The count is read from the active targets and not from the key, so this call has to come
    // while the targets the key was built from are still active. Otherwise the attachments set up
    // here would not fit the key, and the wrong pipeline would stay cached.
    const int colorCount = std::clamp(MetalGetActiveTargets().colorCount, 0, 4);
    for (int i = 0; i < colorCount; ++i)
    {
        MetalRenderPipelineColorAttachmentDescriptor& a = d.colorAttachments[i];
        a.pixelFormat = MetalPixelFormat(key.colorFormats[i]);
        if (key.blend == nullptr || key.colorFormats[i] == 0)
            continue;
        const BlendStateDesc& b = key.blend->sourceState;
        // One and Zero with Add is a plain overwrite, so blending stays off for it. A write mask
        // other than 15 counts as blending too, because the mask is only set further down, past
        // the early exit: factors One and Zero with mask 7 turn blending on, which leaves the
        // colours as they are and lets the mask take effect.
        a.blendingEnabled = b.srcBlend != kBlendOne || b.dstBlend != kBlendZero || b.srcBlendAlpha != kBlendOne ||
                            b.dstBlendAlpha != kBlendZero || b.blendOp != kBlendOpAdd ||
                            b.blendOpAlpha != kBlendOpAdd || b.renderTargetWriteMask != 15;
        if (!a.blendingEnabled)
            continue;
        a.rgbBlendOperation = Lookup(kBlendOps, b.blendOp);
        a.alphaBlendOperation = Lookup(kBlendOps, b.blendOpAlpha);
        a.sourceRGBBlendFactor = Lookup(kBlendFactors, b.srcBlend);
        a.sourceAlphaBlendFactor = Lookup(kBlendFactors, b.srcBlendAlpha);
        a.destinationRGBBlendFactor = Lookup(kBlendFactors, b.dstBlend);
        a.destinationAlphaBlendFactor = Lookup(kBlendFactors, b.dstBlendAlpha);
        a.writeMask = b.renderTargetWriteMask & 15u;
    }
    d.vertexFunction = GetMetalProgramFunction(key.vertexProgram, key.fogMode);
    d.fragmentFunction = GetMetalProgramFunction(key.fragmentProgram, key.fogMode);
    // The key holds the descriptor entry by address. That identifies a layout because the layout
    // caches own their entries through unique_ptr and return the same entry for the same key, so
    // an entry must not be freed while pipelines keyed on it are cached.
    if (key.vertexDescriptor != nullptr)
        d.vertexDescriptor = static_cast<const MetalVertexDescriptorEntry*>(key.vertexDescriptor)->descriptor;
    MetalError error;
    MetalRenderPipelineState state = m_Device.newRenderPipelineStateWithDescriptor(d, &error);
    if (!state)
        PrintfConsole("Metal: Error creating pipeline state: %s\n%s\n", error.localizedDescription.c_str(),
                      error.localizedFailureReason.c_str());
    // A failed state is kept too: the key is not tried (nor reported) again.
    m_Pipelines.emplace(key, state);
    return state;
}

MetalDepthStencilState GfxDeviceMetal::GetDepthStencilState(const MetalDepthStencilKey& key)
{
    const auto found = m_DepthStencils.find(key);
    if (found != m_DepthStencils.end())
        return found->second;
    MetalDepthStencilDescriptor d;
    // A face stays empty when its function is kFuncDisabled or when the key has no stencil state,
    // and Metal then does no stencil work for that face.
    std::optional<MetalStencilDescriptor> front;
    std::optional<MetalStencilDescriptor> back;
    if (key.stencil != nullptr)
    {
        const StencilStateDesc& s = key.stencil->sourceState;
        const auto face = [&](int32_t func, int32_t fail, int32_t zfail, int32_t pass) {
            MetalStencilDescriptor f;
            f.stencilCompareFunction = Lookup(kCompareFunctions, func);
            f.stencilFailureOperation = Lookup(kStencilOps, fail);
            f.depthFailureOperation = Lookup(kStencilOps, zfail);
            f.depthStencilPassOperation = Lookup(kStencilOps, pass);
            f.readMask = s.readMask;
            f.writeMask = s.writeMask;
            return f;
        };
        if (s.stencilFuncFront != kFuncDisabled)
            front = face(s.stencilFuncFront, s.stencilFailOpFront, s.stencilZFailOpFront, s.stencilPassOpFront);
        if (s.stencilFuncBack != kFuncDisabled)
            back = face(s.stencilFuncBack, s.stencilFailOpBack, s.stencilZFailOpBack, s.stencilPassOpBack);
    }
    // The default state stands in for a key without a depth state, so it has to exist before the
    // first such call.
    const DeviceDepthState* depth = key.depth != nullptr ? key.depth : m_DefaultDepth;
    d.depthCompareFunction = Lookup(kCompareFunctions, depth->sourceState.depthFunc);
    d.depthWriteEnabled = depth->sourceState.depthWrite;
    IGfxShellServices* shell = GetGfxShellServices();
    const bool atLeast8_1 = shell == nullptr || shell->OSAtLeast8_1();
    // Older systems took the faces in the flipped projection's winding.
    if (!atLeast8_1 && key.projectionFlipped != 0)
        std::swap(front, back);
    d.frontFaceStencil = front;
    d.backFaceStencil = back;
    d.label = FormatString("DepthState_#%i", int(m_DepthStencils.size())).c_str();
    MetalDepthStencilState state = m_Device.newDepthStencilStateWithDescriptor(d);
    m_DepthStencils.emplace(key, state);
    return state;
}

MetalSamplerState GfxDeviceMetal::GetSamplerState(const MetalSamplerKey& key)
{
    const auto found = m_Samplers.find(key);
    if (found != m_Samplers.end())
        return found->second;
    MetalSamplerDescriptor d;
    // Filter 0 is nearest throughout, 1 is linear within a level but picks the nearest level, and
    // 2 is linear between levels as well.
    const bool linear = key.filter >= 1;
    d.minFilter = d.magFilter = linear ? MetalSamplerMinMagFilter::Linear : MetalSamplerMinMagFilter::Nearest;
    d.mipFilter = key.filter >= 2 ? MetalSamplerMipFilter::Linear : MetalSamplerMipFilter::Nearest;
    // Zero leaves the descriptor's own default in place. Other values are capped at 16, the most
    // Metal accepts, so 32 becomes 16.
    if (key.anisotropy != 0)
        d.maxAnisotropy = std::min<uint64_t>(key.anisotropy, 16);
    const MetalSamplerAddressMode mode =
        key.wrap == 0 ? MetalSamplerAddressMode::Repeat : MetalSamplerAddressMode::ClampToEdge;
    d.rAddressMode = d.sAddressMode = d.tAddressMode = mode;
    d.label = FormatString("Sampler_flt%i_wrap%i", int(key.filter), int(key.wrap)).c_str();
    MetalSamplerState state = m_Device.newSamplerStateWithDescriptor(d);
    m_Samplers.emplace(key, state);
    return state;
}

// Finds or builds the vertex layout for the bindings, the channels' places in the streams and the
// strides. Everything the building step reads, the texgen masks and the generated program's inputs
// included, is part of the key; a new influence left out of it would let a stale layout be
// returned. The reference stays good while the entry is in the cache, since the map owns it
// through a pointer.
const MetalVertexDescriptorEntry& GfxDeviceMetal::GetVertexDescriptorForChannels(const VertexChannelBindings& bindings,
                                                                                 const ChannelInfo* channels,
                                                                                 uint32_t strides)
{
    MetalChannelLayoutKey key;
    std::memset(&key, 0, sizeof(key));
    key.strides = strides;
    key.targetMask = bindings.GetTargetMask();
    key.sourceMask = bindings.GetSourceMask();
    for (int target = 0; target < kShaderInputCount; ++target)
        key.sourceForTarget[target] = int8_t(bindings.GetSourceForTarget(target));
    for (int channel = 0; channel < kVertexSourceCount; ++channel)
    {
        const ChannelInfo& c = channels[channel];
        // Stream, offset, format and dimension take one byte each, from low to high: stream 0,
        // offset 12, format 0 and dimension 3 pack to 0x03000C00. A dimension of 0 marks a channel
        // that is not there.
        key.channels[channel] =
            uint32_t(c.stream) | (uint32_t(c.offset) << 8) | (uint32_t(c.format) << 16) | (uint32_t(c.dimension) << 24);
    }
    key.texGenPositionMask = int32_t(m_TexGenNeedsPosition);
    key.texGenNormalMask = int32_t(m_TexGenNeedsNormal);
    key.programInputs = GetFixedFunctionInputs(bindings);
    auto found = m_ChannelLayouts.find(key);
    if (found != m_ChannelLayouts.end())
        return *found->second;

    auto entry = std::make_unique<MetalVertexDescriptorEntry>();
    MetalVertexDescriptor& d = entry->descriptor;
    // A generated program: exactly the inputs it declares, numbered in target order. A shader's program:
    // fixed-function targets when the bindings feed any, else the generic inputs at target - 13.
    const bool generated = key.programInputs != 0;
    bool fixedFunction = generated;
    for (int target = 1; target <= 12 && !generated; ++target)
    {
        const int source = key.sourceForTarget[target];
        fixedFunction = fixedFunction || (source >= 0 && source < 6);
    }
    const int firstTarget = fixedFunction ? 1 : 13;
    const int lastTarget = fixedFunction ? 12 : 28;
    uint32_t usedStreams = 0;
    int attributes = 0;
    for (int target = firstTarget; target <= lastTarget; ++target)
    {
        int source = key.sourceForTarget[target];
        // Targets 5 to 12 are texture coordinate units 0 to 7. A unit whose coordinates are
        // generated reads the position (source 0) or the normal (source 1) in place of its bound
        // source, and position wins when both masks ask for it. Target 7, for example, is unit 2
        // and is tested with 1 << 2.
        if (fixedFunction && target >= 5)
        {
            const int unit = target - 5;
            if ((m_TexGenNeedsPosition & (1u << unit)) != 0)
                source = 0;
            else if ((m_TexGenNeedsNormal & (1u << unit)) != 0)
                source = 1;
        }
        // Targets the program does not take are skipped; a taken one without a source reads the default colour.
        const bool taken = generated ? (key.programInputs >> target) & 1u : (key.targetMask >> target) & 1u;
        // For a generated program its input list alone decides. For a shader's program a target is
        // left out only when it has neither a source nor a bit in the target mask, so a bound
        // source is enough to keep it.
        if (generated ? !taken : source < 0 && !taken)
            continue;
        uint32_t layout = source >= 0 && source < kVertexSourceCount ? key.channels[source] : 0;
        if (source < 0 || (layout >> 24) == 0)
        {
            layout = kDefaultColorLayout;
            entry->usesDefaultColor = true;
        }
        // Fixed-function attributes are packed: targets 1, 2 and 5 become attributes 0, 1 and 2.
        // Generic ones keep their place, so target 15 is attribute 2 even when 13 and 14 are
        // skipped.
        const int index = fixedFunction ? attributes : target - 13;
        if (index < 0 || uint32_t(index) >= kMetalMaxVertexAttributes)
            continue;
        const uint32_t stream = layout & 0xFFu;
        MetalVertexAttributeDescriptor& a = d.attributes[index];
        a.format = VertexFormatFor(int((layout >> 16) & 0xFFu), int(layout >> 24));
        a.offset = (layout >> 8) & 0xFFu;
        // Streams 0 to 3 are bound at buffers 1 to 4, and the default colour's stream 4 lands on
        // buffer 5, the slot given a constant layout below.
        a.bufferIndex = stream + 1;
        if (stream < 4)
            usedStreams |= 1u << stream;
        ++attributes;
    }
    for (uint32_t stream = 0; stream < 4; ++stream)
    {
        // Each stream's stride is one byte of the word, lowest first: 0x0C20 means 32 bytes for
        // stream 0 and 12 for stream 1.
        const uint32_t stride = (strides >> (8 * stream)) & 0xFFu;
        if ((usedStreams & (1u << stream)) != 0 && stride != 0)
            d.layouts[stream + 1] = MetalVertexBufferLayoutDescriptor{stride, MetalVertexStepFunction::PerVertex, 1};
    }
    if (entry->usesDefaultColor)
        d.layouts[5] = MetalVertexBufferLayoutDescriptor{16, MetalVertexStepFunction::Constant, 0};
    return *m_ChannelLayouts.emplace(key, std::move(entry)).first->second;
}

// Lays out the channels in the mask as one interleaved stream: they follow each other in channel
// order without gaps, and the total becomes the stride. Two channels of 12 bytes each would sit at
// 0 and 12 with a stride of 24. Offset and stride are kept in a byte each, so the vertex has to
// stay below 256 bytes.
const MetalVertexDescriptorEntry& GfxDeviceMetal::GetVertexDescriptorForDefaultChannels(
    const VertexChannelBindings& bindings, uint32_t channelMask)
{
    ChannelInfo channels[kVertexSourceCount] = {};
    uint32_t offset = 0;
    for (int channel = 0; channel < kVertexSourceCount; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        channels[channel].stream = 0;
        channels[channel].offset = uint8_t(offset);
        channels[channel].format = uint8_t(GetDefaultVertexChannelFormat(channel));
        channels[channel].dimension = uint8_t(GetDefaultVertexChannelDimension(channel));
        offset += uint32_t(GetDefaultVertexChannelSize(channel));
    }
    return GetVertexDescriptorForChannels(bindings, channels, offset & 0xFFu);
}

// The immediate vertex has a fixed shape: position at 0, normal at 12, colour at 24 and texture
// coordinates from 28 in steps of 12, so unit 2 is at 52. The arguments only choose which parts
// become attributes and in what order.
const MetalVertexDescriptorEntry& GfxDeviceMetal::GetImmediateVertexDescriptor(int texCoordCount, uint32_t sourceMask,
                                                                               uint32_t programInputs)
{
    MetalImmediateLayoutKey key{texCoordCount, int32_t(sourceMask), int32_t(m_TexGenNeedsPosition),
                                int32_t(m_TexGenNeedsNormal), int32_t(programInputs)};
    auto found = m_ImmediateLayouts.find(key);
    if (found != m_ImmediateLayouts.end())
        return *found->second;
    auto entry = std::make_unique<MetalVertexDescriptorEntry>();
    MetalVertexDescriptor& d = entry->descriptor;
    int index = 0;
    // Attribute numbers follow the order of the calls, so that order must match the program's
    // inputs. The index moves on even past the limit, where attributes are dropped rather than
    // written outside the array.
    const auto add = [&](MetalVertexFormat format, uint64_t offset, uint64_t buffer) {
        if (uint32_t(index) < kMetalMaxVertexAttributes)
            d.attributes[index] = MetalVertexAttributeDescriptor{format, offset, buffer};
        ++index;
    };
    const auto texCoordOffset = [&](int unit) -> uint64_t {
        if ((m_TexGenNeedsPosition & (1u << unit)) != 0)
            return 0;
        if ((m_TexGenNeedsNormal & (1u << unit)) != 0)
            return 12;
        return 28 + 12 * uint64_t(unit);
    };
    if (programInputs != 0)
    {
        // A generated program: the inputs it declares, in its order (position, colour, normal, the
        // coordinates of the units it samples); the immediate vertex holds every one of them.
        add(MetalVertexFormat::Float3, 0, 1);
        if ((programInputs & (1u << kFFInputTargetColor)) != 0)
            add(MetalVertexFormat::UChar4Normalized, 24, 1);
        if ((programInputs & (1u << kFFInputTargetNormal)) != 0)
            add(MetalVertexFormat::Float3, 12, 1);
        for (int unit = 0; unit < 8; ++unit)
            if ((programInputs & (1u << (kFFInputTargetTexCoord0 + unit))) != 0)
                add(MetalVertexFormat::Float3, texCoordOffset(unit), 1);
    }
    else
    {
        if ((sourceMask & 1u) != 0)
            add(MetalVertexFormat::Float3, 0, 1);
        if ((sourceMask & 2u) != 0)
            add(MetalVertexFormat::Float3, 12, 1);
        if ((sourceMask & 4u) != 0)
            add(MetalVertexFormat::UChar4Normalized, 24, 1);
        // A positive count asks for that many units, at most 8, whatever the source mask says.
        // Otherwise only units 0 and 1 can appear, each when its mask bit (8 or 16) is set or its
        // coordinates are generated: mask 16 alone gives unit 1 at offset 40.
        if (texCoordCount > 0)
        {
            for (int unit = 0; unit < std::min(texCoordCount, 8); ++unit)
                add(MetalVertexFormat::Float3, texCoordOffset(unit), 1);
        }
        else
        {
            for (int unit = 0; unit < 2; ++unit)
            {
                const bool wanted = (sourceMask & (1u << (3 + unit))) != 0 ||
                                    ((m_TexGenNeedsPosition | m_TexGenNeedsNormal) & (1u << unit)) != 0;
                if (wanted)
                    add(MetalVertexFormat::Float3, texCoordOffset(unit), 1);
            }
        }
    }
    d.layouts[1] = MetalVertexBufferLayoutDescriptor{sizeof(ImmediateVertexMetal), MetalVertexStepFunction::PerVertex, 1};
    if ((sourceMask & 32u) != 0 && programInputs == 0)
    {
        add(MetalVertexFormat::Float4, 0, 5);
        d.layouts[5] = MetalVertexBufferLayoutDescriptor{16, MetalVertexStepFunction::Constant, 0};
        entry->usesDefaultColor = true;
    }
    return *m_ImmediateLayouts.emplace(key, std::move(entry)).first->second;
}

// The encoder keeps what it is given, so depth-stencil and raster state are sent only when their
// dirty flags are up. A new encoder starts from Metal's defaults, so both flags must be raised
// again for it.
void GfxDeviceMetal::ApplyEncoderState(int fogMode)
{
    MetalRenderCommandEncoder encoder = MetalGetRenderEncoder();
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        MetalDepthStencilKey key;
        std::memset(&key, 0, sizeof(key));
        key.depth = m_Depth != nullptr ? m_Depth : m_DefaultDepth;
        key.stencil = m_Stencil;
        key.projectionFlipped = m_InvertProjectionMatrix ? 1 : 0;
        encoder.setDepthStencilState(GetDepthStencilState(key));
        // The reference value is not part of the key, so changing it needs no new state object,
        // but it is sent only under this dirty flag.
        encoder.setStencilReferenceValue(uint32_t(m_StencilRef));
    }
    // With no raster state bound the flag stays up, so the first draw after one is set still
    // applies it.
    if (m_RasterDirty && m_Raster != nullptr)
    {
        m_RasterDirty = false;
        const RasterStateDesc& r = m_Raster->sourceState;
        encoder.setCullMode(Lookup(kCullModes, r.cullMode));
        // Winding depends on whether the two backface flags agree and on the projection flip.
        // Flags equal without a flip is true == false, so clockwise; flags equal with a flip, or
        // different without one, give counterclockwise. With culling off it is clockwise.
        const bool counterClockwise =
            r.cullMode != kCullOff && ((m_NormalizationBackface == m_UserBackface) == m_InvertProjectionMatrix);
        encoder.setFrontFacingWinding(counterClockwise ? MetalWinding::CounterClockwise : MetalWinding::Clockwise);
        // The description holds the bias as a float: it is passed on as it is.
        encoder.setDepthBias(r.depthBias, r.slopeScaledDepthBias, 0.0f);
        encoder.setTriangleFillMode(m_Wireframe ? MetalTriangleFillMode::Lines : MetalTriangleFillMode::Fill);
    }
    // Both stages read one fog buffer: the vertex stage from the block's start at index 6, the
    // fragment stage from 16 bytes further on at index 1. Below mode 1 neither slot is touched.
    if (fogMode >= 1)
    {
        encoder.setVertexBuffer(m_FogBuffer, m_FogOffset, 6);
        encoder.setFragmentBuffer(m_FogBuffer, m_FogOffset + 16, 1);
    }
}
