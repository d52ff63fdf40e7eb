#include "Runtime/Shaders/PassBuilding.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory_resource>
#include <string_view>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Language/ParseTree.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"

namespace Surfex
{
namespace
{
// The keyword bit of "SHADOWS_NATIVE" (looked up once; none when the registry could not hold it).
ShaderKeywordSet NativeShadowKeywordBit()
{
    static const ShaderKeywordSet bit = []
    {
        const int index = GetShaderKeywordIndex("SHADOWS_NATIVE");
        return index >= 0 && index < kMaxShaderKeywords ? ShaderKeywordBit(index) : ShaderKeywordSet(0);
    }();
    return bit;
}

void ReportInvalid(ShaderErrors* errors, const char* what, const std::string& name, long long value)
{
    if (errors == nullptr)
        return;
    char text[256];
    std::snprintf(text, sizeof(text), "Invalid %s %lld of shader parameter '%s'", what, value, name.c_str());
    errors->AddShaderError(text, 0, false, true);
}

bool IsValidParam(const ParsedParam& param, ShaderErrors* errors)
{
    if (param.index < 0)
    {
        ReportInvalid(errors, "index", param.name, param.index);
        return false;
    }
    if (param.count < 0)
    {
        ReportInvalid(errors, "count", param.name, param.count);
        return false;
    }
    return true;
}

// Only the slots the mask marks are bound (a slot is stored and marked together), lowest first.
void CopyParsedBindings(const ParsedChannelBindings& parsed, VertexChannelBindings& bindings)
{
    for (uint32_t mask = parsed.targetMask; mask != 0; mask &= mask - 1)
    {
        const int target = std::countr_zero(mask);
        if (target < ParsedChannelBindings::kTargetCount && parsed.targetSource[target] >= 0)
            bindings.Bind(parsed.targetSource[target], target);
    }
}
} // namespace

void NoteOrdinaryProperty(DynamicArray<ShaderPropertyNameID>& subShaderProperties,
                          PropertyNamesSet& passProperties, int32_t name, int byteSize)
{
    if (passProperties.names.insert(name).second)
        passProperties.valueSize = uint32_t(float(passProperties.valueSize) + float(byteSize));
    if (std::find(subShaderProperties.begin(), subShaderProperties.end(), name) == subShaderProperties.end())
        subShaderProperties.push_back(name);
}

bool AddProgramParams(GpuProgramParameters& params, std::span<const ParsedParam> matrixParams,
                      std::span<const ParsedParam> valueParams, int cbIndex,
                      PropertyNamesSet& passProperties, ShaderErrors* errors)
{
    bool valid = true;
    for (const ParsedParam& param : valueParams)
    {
        if (!IsValidParam(param, errors))
        {
            valid = false;
            continue;
        }
        params.AddVectorParam(param.index, param.type, param.count, param.name.c_str(), cbIndex,
                              &passProperties);
    }
    for (const ParsedParam& param : matrixParams)
    {
        if (!IsValidParam(param, errors))
        {
            valid = false;
            continue;
        }
        params.AddMatrixParam(param.index, param.type, param.name.c_str(), param.count, 4, cbIndex,
                              &passProperties);
    }
    return valid;
}

namespace
{
// What every variant of one program asks of the device, asked once per program.
struct VariantDevice
{
    bool present;
    // The constant-buffer size limit in bytes (0: none).
    int64_t blockLimit;
    size_t textureUnits;
};

VariantDevice GetVariantDevice()
{
    const bool present = IsGfxDevicePresent();
    const GraphicsCaps& caps = GetGraphicsCaps();
    return {present, present ? int64_t(caps.maxUniformBlockSize) : 0,
            size_t(std::max(caps.maxTexImageUnits, 0))};
}

// Adds the parameters the parsed variant declares to its layout (made its own here); false when one of them
// is refused.
bool AddVariantParams(const ParsedSubProgram& parsed, SubProgram& subProgram, const GpuProgram* program,
                      ShaderErrors& errors, PropertyNamesSet& passProperties, const VariantDevice& device)
{
    bool valid = true;
    GpuProgramParameters& params = subProgram.GetParamsForBuild();
    // Many variants declare nothing of some kinds: those steps are left out for them.
    if (!parsed.matrixParams.empty() || !parsed.valueParams.empty())
        valid &= AddProgramParams(params, parsed.matrixParams, parsed.valueParams, -1, passProperties, &errors);

    DynamicArray<GpuProgramParameters::ConstantBuffer>& buffers = params.GetConstantBuffers();
    if (!parsed.constantBuffers.empty() || !buffers.empty())
        buffers.resize(parsed.constantBuffers.size());
    const int64_t blockLimit = device.blockLimit;
    for (size_t i = 0; i < parsed.constantBuffers.size(); ++i)
    {
        const ParsedConstantBuffer& buffer = parsed.constantBuffers[i];
        GpuProgramParameters::ConstantBuffer& entry = buffers[i];
        entry.nameID = ShaderPropertyName::Init(buffer.name.c_str());
        // Rounded in 64 bits: sizes near the int32 limit must not wrap.
        const int64_t size = (int64_t(buffer.size) + 15) / 16 * 16;
        if (buffer.size < 0 || size > INT32_MAX || (blockLimit > 0 && size > blockLimit))
        {
            ReportInvalid(&errors, "size", buffer.name, buffer.size);
            valid = false;
            entry.size = 0;
        }
        else
        {
            entry.size = int32_t(size);
        }
        entry.bindIndex = -1;
        for (const ParsedSlotName& binding : parsed.constantBufferBindings)
            if (binding.name == buffer.name)
                entry.bindIndex = binding.index;
        if (entry.bindIndex < -1)
        {
            ReportInvalid(&errors, "binding", buffer.name, entry.bindIndex);
            valid = false;
            entry.bindIndex = -1;
        }
        if (device.present && entry.size >= 0 && buffer.size >= 0 && size <= INT32_MAX)
            GetGfxDevice().SetConstantBufferInfo(entry.nameID, entry.size);
        valid &= AddProgramParams(params, buffer.matrixParams, buffer.valueParams, int(i), passProperties,
                                  &errors);
    }
    params.MakeReady();

    for (const ParsedTextureParam& texture : parsed.textureParams)
    {
        if (texture.index < 0 || texture.sampler < -1)
        {
            ReportInvalid(&errors, texture.index < 0 ? "index" : "sampler", texture.name,
                          texture.index < 0 ? texture.index : texture.sampler);
            valid = false;
            continue;
        }
        params.AddTextureParam(texture.index, texture.sampler, texture.name.c_str(), texture.dimension,
                               &passProperties);
    }
    if (program != nullptr && device.present && params.GetTextureParams().size() > device.textureUnits)
        valid = false;

    for (const ParsedSlotName& buffer : parsed.bufferParams)
    {
        if (buffer.index < 0)
        {
            ReportInvalid(&errors, "index", buffer.name, buffer.index);
            valid = false;
            continue;
        }
        params.AddBufferParam(buffer.index, buffer.name.c_str(), &passProperties);
    }
    params.MakeReady();
    return valid;
}

// Position alone: the bindings of a variant that neither the device nor the parse described any for.
const VertexChannelBindings& PositionOnlyBindings()
{
    static const VertexChannelBindings bindings = []
    {
        VertexChannelBindings position;
        position.Bind(0, 1);
        return position;
    }();
    return bindings;
}

void CompleteBindings(const ParsedChannelBindings& parsed, VertexChannelBindings& bindings)
{
    CopyParsedBindings(parsed, bindings);
    if (bindings.GetTargetMask() == 0)
        bindings.Bind(0, 1);
}

// In the block's next slot when it has room, else on its own.
[[gnu::always_inline]] inline SubProgram* MakeVariant(std::string_view source, SubProgramBlock* block,
                                                      SubProgramCreation& creation, ShaderErrors& errors,
                                                      const VertexChannelBindings& unboundChannels)
{
    SubProgram* subProgram = block != nullptr ? block->Make(source, creation, errors, unboundChannels) : nullptr;
    return subProgram != nullptr ? subProgram : new SubProgram(source, creation, errors, unboundChannels);
}

[[gnu::always_inline]] inline SubProgram* BuildVariant(const ParsedSubProgram& parsed, ShaderErrors& errors,
                                                       PropertyNamesSet& passProperties, SubProgramBlock* block,
                                                       const VariantDevice& device, SubProgramCreation& creation)
{
    // The device takes the text counted (reading it up to its first NUL), so a view of the shader text goes as
    // it is, without a terminated copy.
    const std::string_view source = parsed.text.View();
    // What the variant's bindings become when the device describes none (most variants bind nothing of their
    // own: the shared position-only table, without working it out again).
    SubProgram* subProgram;
    if (parsed.bindings.targetMask == 0)
        subProgram = MakeVariant(source, block, creation, errors, PositionOnlyBindings());
    else
    {
        VertexChannelBindings parsedBindings;
        CompleteBindings(parsed.bindings, parsedBindings);
        subProgram = MakeVariant(source, block, creation, errors, parsedBindings);
    }
    bool valid = true;

    // Bindings the device described without a target are completed from the parsed ones.
    VertexChannelBindings& bindings = subProgram->GetChannelBindingsForBuild();
    if (bindings.GetTargetMask() == 0)
        CompleteBindings(parsed.bindings, bindings);

    GpuProgram* program = subProgram->GetGpuProgram();
    // A variant that declares nothing and got no layout from the device keeps the shared empty one.
    const bool declares = !parsed.matrixParams.empty() || !parsed.valueParams.empty() ||
                          !parsed.constantBuffers.empty() || !parsed.textureParams.empty() ||
                          !parsed.bufferParams.empty();
    if (declares || subProgram->HasOwnParams())
        valid &= AddVariantParams(parsed, *subProgram, program, errors, passProperties, device);
    if (!valid && program != nullptr)
        program->SetNotSupported();
    return subProgram;
}

// Room for count plain records (at least one) in scratch memory; not constructed.
template <class T> T* ScratchArray(std::pmr::memory_resource& memory, size_t count)
{
    return static_cast<T*>(memory.allocate(std::max<size_t>(count, 1) * sizeof(T), alignof(T)));
}

// What building a parsed variant reads first (its text, whether it binds channels, which lists it declares),
// asked for ahead of it; its keyword mask was read when the sets were numbered.
void PrefetchParsedVariant(const ParsedSubProgram* parsed)
{
    __builtin_prefetch(&parsed->text);
    __builtin_prefetch(&parsed->bindings.targetMask);
    __builtin_prefetch(&parsed->matrixParams);
    __builtin_prefetch(&parsed->textureParams);
    __builtin_prefetch(&parsed->constantBuffers);
}
} // namespace

SubProgram* BuildSubProgram(const ParsedSubProgram& parsed, ShaderErrors& errors,
                            PropertyNamesSet& passProperties, SubProgramBlock* block)
{
    SubProgramCreation creation;
    return BuildVariant(parsed, errors, passProperties, block, GetVariantDevice(), creation);
}

Program* BuildProgram(const ParsedProgram& parsed, int kind, int programNumber, ShaderErrors& errors,
                      PropertyNamesSet& passProperties)
{
    const ShaderKeywordSet nativeShadows = NativeShadowKeywordBit();
    const bool nullDevice = IsGfxDevicePresent() && GetGfxDevice().GetRenderer() == kGfxRendererNull;
    const bool nativeShadowMaps = GetGraphicsCaps().hasNativeShadowMap;

    // Variants grouped by keyword set in the order the sets first appear; a set keeps its supported
    // variants, or its unsupported ones when none is supported. One flat list of the offered variants, each
    // set chaining its own in text order (no list per set, no pass over every variant per set). The sets are
    // found through a small open-addressed table of their numbers. Every list is sized for the parsed count
    // at once, in scratch memory (on the stack for a program of up to about a hundred variants).
    constexpr uint32_t kNoVariant = UINT32_MAX;
    struct KeywordSetEntry
    {
        ShaderKeywordSet keywords;
        bool hasSupported;
        uint32_t first;
        uint32_t last;
    };
    struct BuiltVariant
    {
        const ParsedSubProgram* parsed;
        SubProgram* subProgram;
        uint32_t set;
        uint32_t next;
        bool supported;
    };
    const auto& parsedList = parsed.subPrograms;
    const size_t parsedCount = parsedList.size();
    size_t tableSize = 16;
    while (tableSize < parsedCount * 2)
        tableSize *= 2;
    alignas(std::max_align_t) uint8_t scratch[8192];
    std::pmr::monotonic_buffer_resource scratchMemory(scratch, sizeof(scratch));
    KeywordSetEntry* const sets = ScratchArray<KeywordSetEntry>(scratchMemory, parsedCount);
    BuiltVariant* const built = ScratchArray<BuiltVariant>(scratchMemory, parsedCount);
    SubProgram** const keptVariants = ScratchArray<SubProgram*>(scratchMemory, parsedCount);
    ShaderKeywordSet* const keptKeywords = ScratchArray<ShaderKeywordSet>(scratchMemory, parsedCount);
    uint32_t* const table = ScratchArray<uint32_t>(scratchMemory, tableSize);
    std::fill(table, table + tableSize, kNoVariant);

    // The keyword masks are read a few variants ahead, so that the variants' first reads overlap.
    constexpr size_t kMaskReadAhead = 8;
    for (size_t i = 0; i < parsedCount && i < kMaskReadAhead; ++i)
        __builtin_prefetch(&parsedList[i]->keywordMask);
    uint32_t setCount = 0;
    uint32_t builtCount = 0;
    for (size_t p = 0; p < parsedCount; ++p)
    {
        if (p + kMaskReadAhead < parsedCount)
            __builtin_prefetch(&parsedList[p + kMaskReadAhead]->keywordMask);
        const ParsedSubProgram* parsedSubProgram = parsedList[p].get();
        const ShaderKeywordSet mask = parsedSubProgram->keywordMask;
        size_t slot = size_t((mask * 0x9E3779B97F4A7C15ull) >> 32) & (tableSize - 1);
        while (table[slot] != kNoVariant && sets[table[slot]].keywords != mask)
            slot = (slot + 1) & (tableSize - 1);
        if (table[slot] == kNoVariant)
        {
            table[slot] = setCount;
            sets[setCount++] = {mask, false, kNoVariant, kNoVariant};
        }
        const uint32_t number = table[slot];
        const bool shadowsAllowed = nullDevice || nativeShadowMaps || (mask & nativeShadows) == 0;
        // The null device takes every text.
        if (!shadowsAllowed || (!nullDevice && !IsGpuProgramTextSupported(parsedSubProgram->text.View())))
            continue;
        KeywordSetEntry& set = sets[number];
        const uint32_t index = builtCount++;
        if (set.last == kNoVariant)
            set.first = index;
        else
            built[set.last].next = index;
        set.last = index;
        built[index] = {parsedSubProgram, nullptr, number, kNoVariant, false};
    }

    // The variants go into blocks made as they fill; a full block is released to its variants at once.
    SubProgramBlock* block = nullptr;
    size_t unmade = builtCount;
    const VariantDevice device = GetVariantDevice();
    SubProgramCreation creation;
    if (builtCount != 0)
        PrefetchParsedVariant(built[0].parsed);
    for (uint32_t i = 0; i < builtCount; ++i)
    {
        BuiltVariant& variant = built[i];
        if (i + 1 < builtCount)
            PrefetchParsedVariant(built[i + 1].parsed);
        if (block == nullptr || block->GetMadeCount() == block->GetCapacity())
        {
            if (block != nullptr)
                block->Release();
            block = SubProgramBlock::Create(std::min(unmade, SubProgramBlock::GetSmallCapacity()));
        }
        --unmade;
        variant.subProgram = BuildVariant(*variant.parsed, errors, passProperties, block, device, creation);
        variant.supported = variant.subProgram->IsGpuProgramSupported();
        if (variant.supported)
            sets[variant.set].hasSupported = true;
    }

    // Each set offers its taken variants in order: kept ones are gathered and handed over together, refused
    // ones fail the program as they come; the variants of a list not taken are freed here.
    // The program's lists are sized once, for the kept variants, as they are handed over.
    size_t kept = 0;
    Program* program = KAVRA_NEW(Program, kMemShader)(0, kind);
    program->SetSourceValue(programNumber);
    for (uint32_t s = 0; s < setCount; ++s)
    {
        const KeywordSetEntry& set = sets[s];
        for (uint32_t i = set.first; i != kNoVariant; i = built[i].next)
        {
            if (built[i].supported != set.hasSupported)
                DeleteSubProgram(built[i].subProgram);
            else if (nullDevice || built[i].supported)
            {
                keptVariants[kept] = built[i].subProgram;
                keptKeywords[kept] = set.keywords;
                ++kept;
            }
            else
                program->AddSubProgram(built[i].subProgram, set.keywords, false);
        }
    }
    program->AddKeptSubPrograms(keptVariants, keptKeywords, kept);
    // The variants hold the last block from here on.
    if (block != nullptr)
        block->Release();
    return program;
}

Pass* BuildPass(const ParserPass& parsed, ShaderErrors& errors,
                DynamicArray<ShaderPropertyNameID>& subShaderProperties)
{
    Pass* pass = KAVRA_NEW(Pass, kMemShader)(kPassNormal);
    PropertyNamesSet& used = pass->GetUsedProperties();
    used.names.clear();
    used.valueSize = 0;

    PassState* state = new PassState(parsed.state, subShaderProperties, used);
    pass->SetState(state);

    CopyParsedBindings(parsed.state.channels, pass->GetBindings());
    pass->GetTags() = parsed.state.tags;
    pass->SetName(parsed.state.name);

    uint32_t channelMask = 0;
    for (int kind = 0; kind < kProgramTypeCount; ++kind)
    {
        if (!parsed.programs[size_t(kind)])
            continue;
        Program* program =
            BuildProgram(*parsed.programs[size_t(kind)], kind, state->programNumber, errors, used);
        channelMask |= state->SetProgram(kind, program);
        program->Release();
    }
    pass->SetChannelMask(channelMask);

    DynamicArray<ParserTexEnv>& stages = pass->GetTextureStages();
    stages.clear();
    stages.resize(parsed.textureStages.size());
    for (size_t i = 0; i < parsed.textureStages.size(); ++i)
    {
        const ParserTexEnv& source = parsed.textureStages[i];
        ParserTexEnv& stage = stages[i];
        stage.textureName = source.textureName;
        NoteUsedProperty(subShaderProperties, used, stage.textureName, 88);
        stage.matrixName = source.matrixName;
        NoteUsedProperty(subShaderProperties, used, stage.matrixName, 64);
        stage.colorCombiner = source.colorCombiner;
        stage.alphaCombiner = source.alphaCombiner;
        if (source.hasConstantColor)
        {
            const VectorValue converted = ConvertStateColor(source.constantColor);
            for (int c = 0; c < 4; ++c)
                stage.constantColor.comps[c] = {converted.components[c].val, converted.components[c].nameID};
            stage.constantColor.nameID = converted.nameID;
            stage.hasConstantColor = true;
            NoteUsedVector(subShaderProperties, used, converted);
        }
    }
    return pass;
}
} // namespace Surfex
