#include "Runtime/Shaders/ShaderProgram.h"

#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/SmallBlockHeap.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderErrors.h"

namespace Surfex
{
namespace
{
// The error list lent to each program creation on this thread and taken back empty: shader building makes
// hundreds of programs, and a list of their own each would cost an allocation and a free apiece. A build
// gives it back when it ends (ReleaseSpareProgramErrors): a thread that is never joined, like the loading
// thread at exit, would otherwise keep it for good.
std::unique_ptr<IShaderErrorList>& SpareCreationErrors()
{
    thread_local std::unique_ptr<IShaderErrorList> spare;
    return spare;
}
} // namespace

void ReleaseSpareProgramErrors()
{
    SpareCreationErrors().reset();
}

SubProgram::SubProgram(const char* source, ShaderErrors* errors)
    : SubProgram(std::string_view(source != nullptr ? source : ""), errors)
{
}

SubProgram::SubProgram(std::string_view source, ShaderErrors* errors)
{
    GpuProgramCreateOutput output;
    // Without an error list the device reports creation errors on the console itself.
    if (errors != nullptr)
    {
        std::unique_ptr<IShaderErrorList>& spare = SpareCreationErrors();
        output.errors = spare != nullptr ? std::move(spare) : std::make_unique<ShaderErrors>();
    }
    if (IsGfxDevicePresent())
        m_GpuProgram = GetGfxDevice().CreateGpuProgram(source, output);
    AdoptCreateOutput(output);
    if (errors != nullptr)
    {
        ShaderErrors& reported = static_cast<ShaderErrors&>(*output.errors);
        if (reported.HasErrorsOrWarnings())
        {
            *errors = reported;
            reported.Clear();
        }
        SpareCreationErrors() = std::move(output.errors);
    }
}

void SubProgram::AdoptCreateOutput(GpuProgramCreateOutput& output)
{
    if (output.params != nullptr)
    {
        m_Params = std::move(output.params);
        m_Params->MakeReady();
    }
    m_SeparateFogParams = output.separateFogParams;
    if (output.channelBindings != nullptr)
    {
        m_Channels = *output.channelBindings;
        output.channelBindings.reset();
    }
    output.programKind = 0;
    output.separateFogParams = false;
}

SubProgramCreation::SubProgramCreation() : m_Device(IsGfxDevicePresent() ? &GetGfxDevice() : nullptr)
{
    std::unique_ptr<IShaderErrorList>& spare = SpareCreationErrors();
    m_Output.errors = spare != nullptr ? std::move(spare) : std::make_unique<ShaderErrors>();
}

SubProgramCreation::~SubProgramCreation()
{
    SpareCreationErrors() = std::move(m_Output.errors);
}

SubProgram::SubProgram(std::string_view source, SubProgramCreation& creation, ShaderErrors& errors,
                       const VertexChannelBindings& unboundChannels)
    : m_Channels(unboundChannels)
{
    GpuProgramCreateOutput& output = creation.m_Output;
    if (creation.m_Device != nullptr)
        m_GpuProgram = creation.m_Device->CreateGpuProgram(source, output);
    AdoptCreateOutput(output);
    // The record goes to the next creation as a new one would: nothing described (above), no messages.
    ShaderErrors& reported = static_cast<ShaderErrors&>(*output.errors);
    if (reported.HasErrorsOrWarnings())
    {
        errors.Merge(reported);
        reported.Clear();
    }
}

namespace
{
// What a variant without a layout of its own answers: never written (every build step that adds to a layout
// makes the variant its own first), so that any thread may read it. Status new, as an empty layout is. Made
// in static storage and never destroyed, so that variants freed during exit may still be asked.
const GpuProgramParameters& EmptyParams()
{
    alignas(GpuProgramParameters) static unsigned char storage[sizeof(GpuProgramParameters)];
    static const GpuProgramParameters* const empty = new (storage) GpuProgramParameters();
    return *empty;
}
} // namespace

GpuProgramParameters& SubProgram::GetParamsForBuild()
{
    if (m_Params == nullptr)
        m_Params = std::make_unique<GpuProgramParameters>();
    return *m_Params;
}

const GpuProgramParameters* SubProgram::GetParams(int slot) const
{
    if (slot < 0 || slot >= kParamSetCount)
        return nullptr;
    const GpuProgramParameters& first = m_Params != nullptr ? *m_Params : EmptyParams();
    if (slot == 0 || !m_SeparateFogParams)
        return &first;
    if (m_FogParamSets == nullptr)
        m_FogParamSets = std::make_unique<FogParamSets>();
    std::unique_ptr<GpuProgramParameters>& set = m_FogParamSets->sets[slot - 1];
    if (set == nullptr)
    {
        // Shader building has finished the first set by now: the fog variants read the same parameters.
        set = std::make_unique<GpuProgramParameters>(first);
        set->MarkUnfinished();
    }
    return set.get();
}

SubProgram::~SubProgram()
{
    if (m_GpuProgram != nullptr)
        DestroyGpuProgram(IsGfxDevicePresent() ? &GetRealGfxDevice() : nullptr);
}

void SubProgram::DestroyGpuProgram(GfxDevice* realDevice)
{
    if (realDevice != nullptr)
        realDevice->DestroyGpuProgram(m_GpuProgram);
    else
        delete m_GpuProgram;
    m_GpuProgram = nullptr;
}

void DeleteSubProgram(SubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    SubProgramBlock* block = subProgram->m_Block;
    if (block == nullptr)
    {
        delete subProgram;
        return;
    }
    subProgram->~SubProgram();
    block->Unreference();
}

void DeleteSubPrograms(SubProgram* const* subPrograms, size_t count)
{
    // A program's variants lie in a few blocks, taken in keyword-set order rather than block order: their
    // references are counted per block here and dropped with one atomic operation per block. Each block stays
    // alive until then, since every variant in it holds one of its references. Neighbours mostly share a
    // block: the block of the one before is tried first.
    constexpr size_t kTracked = 4;
    SubProgramBlock* blocks[kTracked];
    uint32_t counts[kTracked];
    size_t tracked = 0;
    size_t last = 0;
    // The real device is the same for the whole batch: asked once, not per variant.
    GfxDevice* realDevice = IsGfxDevicePresent() ? &GetRealGfxDevice() : nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        SubProgram* subProgram = subPrograms[i];
        if (subProgram == nullptr)
            continue;
        if (subProgram->m_GpuProgram != nullptr)
            subProgram->DestroyGpuProgram(realDevice);
        SubProgramBlock* block = subProgram->m_Block;
        if (block == nullptr)
        {
            delete subProgram;
            continue;
        }
        subProgram->~SubProgram(); // with its GPU program gone, only the parameter records are left
        if (tracked != 0 && blocks[last] == block)
        {
            ++counts[last];
            continue;
        }
        size_t slot = 0;
        while (slot < tracked && blocks[slot] != block)
            ++slot;
        if (slot == tracked)
        {
            if (tracked == kTracked)
            {
                for (size_t t = 0; t < tracked; ++t)
                    blocks[t]->Unreference(counts[t]);
                tracked = 0;
                slot = 0;
            }
            blocks[slot] = block;
            counts[slot] = 0;
            ++tracked;
        }
        ++counts[slot];
        last = slot;
    }
    for (size_t t = 0; t < tracked; ++t)
        blocks[t]->Unreference(counts[t]);
}

// A build writes and destroys hundreds of these: keep the record to a few words and the channel bindings.
static_assert(sizeof(SubProgram) <= 80, "a program variant's record keeps its parameters out of line");

size_t SubProgramBlock::SlotsOffset()
{
    return (sizeof(SubProgramBlock) + alignof(SubProgram) - 1) / alignof(SubProgram) * alignof(SubProgram);
}

SubProgram* SubProgramBlock::Slot(size_t index)
{
    return reinterpret_cast<SubProgram*>(reinterpret_cast<uint8_t*>(this) + SlotsOffset()) + index;
}

SubProgramBlock* SubProgramBlock::Create(size_t capacity)
{
    if (capacity == 0 || capacity > UINT32_MAX - 1)
        return nullptr;
    constexpr size_t kAlignment = alignof(SubProgram) > alignof(SubProgramBlock) ? alignof(SubProgram)
                                                                                    : alignof(SubProgramBlock);
    void* memory = KAVRA_MALLOC_ALIGNED(kMemShader, SlotsOffset() + capacity * sizeof(SubProgram), kAlignment);
    return new (memory) SubProgramBlock(uint32_t(capacity));
}

size_t SubProgramBlock::GetSmallCapacity()
{
    constexpr size_t kCapacity = (SmallBlockHeap::kMaxSize - sizeof(SubProgramBlock) - alignof(SubProgram)) /
                                 sizeof(SubProgram);
    static_assert(kCapacity >= 1);
    return kCapacity;
}

SubProgram* SubProgramBlock::Make(const char* source, ShaderErrors* errors)
{
    return Make(std::string_view(source != nullptr ? source : ""), errors);
}

// The variant is made in place here, not through a call (a build makes hundreds).
[[gnu::flatten]] SubProgram* SubProgramBlock::Make(std::string_view source, SubProgramCreation& creation,
                                                   ShaderErrors& errors, const VertexChannelBindings& unboundChannels)
{
    if (m_Made == m_Capacity)
        return nullptr;
    SubProgram* subProgram = new (Slot(m_Made)) SubProgram(source, creation, errors, unboundChannels);
    subProgram->m_Block = this;
    ++m_Made;
    return subProgram;
}

SubProgram* SubProgramBlock::Make(std::string_view source, ShaderErrors* errors)
{
    if (m_Made == m_Capacity)
        return nullptr;
    SubProgram* subProgram = new (Slot(m_Made)) SubProgram(source, errors);
    subProgram->m_Block = this;
    ++m_Made;
    return subProgram;
}

void SubProgramBlock::Release()
{
    // Every slot was counted at creation; the slots never used go with the maker's own reference.
    const uint32_t unused = m_Capacity - m_Made + 1;
    if (m_References.fetch_sub(unused, std::memory_order_acq_rel) == unused)
        Free();
}

void SubProgramBlock::Free()
{
    this->~SubProgramBlock();
    KAVRA_FREE(kMemShader, this);
}

void SubProgramBlock::Unreference(uint32_t count)
{
    // The thread that drops the last reference must see every variant's destruction done by the others.
    if (m_References.fetch_sub(count, std::memory_order_acq_rel) == count)
        Free();
}

namespace
{
ShaderKeywordSet GetShadowKeywordMask()
{
    static ShaderKeywordSet mask = 0;
    static std::once_flag once;
    std::call_once(once, [] {
        mask = ShaderKeywordBit(GetShaderKeywordIndex("SHADOWS_DEPTH")) |
               ShaderKeywordBit(GetShaderKeywordIndex("SHADOWS_CUBE")) |
               ShaderKeywordBit(GetShaderKeywordIndex("SHADOWS_SCREEN"));
    });
    return mask;
}

// Hands a variant to the device (which may defer it to its worker); without a device, or before the shader
// system told the device how to free variants, it is freed here.
void DestroyVariant(SubProgram* subProgram)
{
    if (IsGfxDevicePresent() && GetGfxShaderProgramServices() != nullptr)
        GetGfxDevice().DestroySubProgram(subProgram);
    else
        DeleteSubProgram(subProgram);
}
} // namespace

Program::Program(int expectedVariants, int stage) : ThreadSharedObject(kMemShader), m_Stage(stage)
{
    if (expectedVariants > 0)
        GrowVariants(size_t(expectedVariants));
}

void Program::GrowVariants(size_t count)
{
    size_t capacity = m_VariantCapacity == 0 ? 1 : size_t(m_VariantCapacity) * 2;
    if (capacity < count)
        capacity = count;
    if (capacity > UINT32_MAX)
        throw std::bad_array_new_length();
    static_assert(alignof(ShaderKeywordSet) >= alignof(SubProgram*));
    void* block = AllocateLabeled(capacity * (sizeof(ShaderKeywordSet) + sizeof(SubProgram*)),
                                  alignof(ShaderKeywordSet), kMemDynamicArray, kAllocateOptionNone, "", __LINE__);
    if (block == nullptr)
        throw std::bad_alloc();
    SubProgram** variants = static_cast<SubProgram**>(block);
    ShaderKeywordSet* keywords = reinterpret_cast<ShaderKeywordSet*>(variants + capacity);
    if (m_VariantCount != 0)
    {
        std::memcpy(variants, m_Variants, m_VariantCount * sizeof(SubProgram*));
        std::memcpy(keywords, m_VariantKeywords, m_VariantCount * sizeof(ShaderKeywordSet));
    }
    if (m_Variants != nullptr)
        FreeLabeled(m_Variants, kMemDynamicArray);
    m_Variants = variants;
    m_VariantKeywords = keywords;
    m_VariantCapacity = uint32_t(capacity);
}

Program::~Program()
{
    if (m_VariantCount == 0)
    {
        if (m_Variants != nullptr)
            FreeLabeled(m_Variants, kMemDynamicArray);
        return;
    }
    // All in one call: the device (or its worker, after the commands that still use them) frees them.
    if (IsGfxDevicePresent() && GetGfxShaderProgramServices() != nullptr)
        GetGfxDevice().DestroySubPrograms(m_Variants, m_VariantCount);
    else
        DeleteSubPrograms(m_Variants, m_VariantCount);
    FreeLabeled(m_Variants, kMemDynamicArray);
}

void Program::AddSubProgram(SubProgram* subProgram, ShaderKeywordSet keywords)
{
    if (subProgram == nullptr)
        return;
    const bool keepAll = IsGfxDevicePresent() && GetGfxDevice().GetRenderer() == kGfxRendererNull;
    AddSubProgram(subProgram, keywords, keepAll || subProgram->IsGpuProgramSupported());
}

void Program::Reject(SubProgram* subProgram)
{
    m_Failed = true;
    DestroyVariant(subProgram);
}

void Program::AddKeptSubPrograms(SubProgram* const* subPrograms, const ShaderKeywordSet* keywords, size_t count)
{
    if (count == 0)
        return;
    m_HasVariants = true;
    if (m_VariantCount + count > m_VariantCapacity)
        GrowVariants(m_VariantCount + count);
    std::memcpy(m_Variants + m_VariantCount, subPrograms, count * sizeof(SubProgram*));
    std::memcpy(m_VariantKeywords + m_VariantCount, keywords, count * sizeof(ShaderKeywordSet));
    m_VariantCount += uint32_t(count);
    // New variants may change earlier answers. An empty cache is already at its starting size, so clearing
    // it would only work out that size again.
    if (!m_Cache.empty())
        m_Cache.clear();
}

bool Program::IsSupported() const
{
    return (m_HasVariants || m_SourceValue != -1) && !m_Failed;
}

uint32_t Program::GetChannelMask()
{
    const ShaderKeywordSet shadowMask = GetShadowKeywordMask();
    m_UsesShadowKeywords = false;
    uint32_t mask = 0;
    for (size_t i = 0; i < m_VariantCount; ++i)
    {
        if ((m_VariantKeywords[i] & shadowMask) != 0)
            m_UsesShadowKeywords = true;
        mask |= m_Variants[i]->GetChannelMask();
    }
    return mask;
}

SubProgram* Program::ScoreVariants(ShaderKeywordSet wanted)
{
    ++m_ScoringCount;
    SubProgram* best = nullptr;
    int bestScore = INT_MIN;
    for (size_t i = 0; i < m_VariantCount; ++i)
    {
        const ShaderKeywordSet v = m_VariantKeywords[i];
        const int score = std::popcount(wanted & v) - 16 * std::popcount(v & ~wanted);
        if (score > bestScore)
        {
            bestScore = score;
            best = m_Variants[i];
        }
    }
    return best;
}

SubProgram* Program::FindVariant(ShaderKeywordSet wanted, int* outFailed)
{
    SubProgram* best = nullptr;
    if (m_SourceValue == -1 && m_VariantCount == 0)
        best = nullptr;
    // The empty key cannot be stored: every keyword wanted is scored each time (it never happens with
    // fewer than 64 registered keywords).
    else if (wanted == kEmptyCacheKey)
        best = ScoreVariants(wanted);
    else
    {
        // The table takes its buckets with its empty key: on first use, not for every program a build makes.
        if (!m_CacheReady)
        {
            m_Cache.set_empty_key(kEmptyCacheKey);
            m_CacheReady = true;
        }
        VariantCache::const_iterator found = m_Cache.find(wanted);
        if (found != m_Cache.end())
            best = found->second;
        else
        {
            best = ScoreVariants(wanted);
            m_Cache.insert(std::make_pair(wanted, best));
        }
    }
    if (outFailed != nullptr)
        *outFailed = best == nullptr ? 1 : 0;
    return best;
}
} // namespace Surfex
