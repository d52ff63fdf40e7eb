#pragma once

// Program variants of one shader stage. A pass fills up to six program slots; each holds a Surfex::Program:
// the compiled variants (Surfex::SubProgram) of that stage, one per keyword combination the source was
// compiled for. Applying a pass asks each program for the variant that best fits the current keyword set;
// the answer is cached per keyword set, so scoring runs once per distinct set.
//
// Programs are shared by reference count (made with 1; the pass holds one per slot it fills). The cache and
// the variant lists have no lock: selection runs on the thread that applies passes.
//
// Shader building makes a program's variants side by side in SubProgramBlocks (as many to a block as keep it
// a small heap block) instead of a heap block each. The device frees variants on the thread that runs the
// real device (the threaded device's worker), after the commands that still use them; so the block is not
// the program's to free: each variant in it holds a reference to the block and DeleteSubProgram drops it,
// and the last one (or the builder's own, when no variant outlives the build) frees the block on whichever
// thread that is.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include <sparsehash/dense_hash_map>

#include "Runtime/Foundation/BaseClasses/InstanceIDMap.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class GfxDevice;
class ShaderErrors;

namespace Surfex
{
// One compiled variant: the device's GPU program, its parameter layout and its vertex channel bindings.
// Frees the error list this thread lends to program creations (made again by the next one). Shader building
// calls it when a build ends.
void ReleaseSpareProgramErrors();

class SubProgramBlock;

// The creation record shader building hands the device for each variant of one program: made once and
// cleared after each creation (what the device described taken by the variant), with this thread's spare
// error list lent to it for its lifetime. One thread, one program at a time.
class SubProgramCreation
{
public:
    SubProgramCreation();
    // Gives the error list back as this thread's spare.
    ~SubProgramCreation();
    SubProgramCreation(const SubProgramCreation&) = delete;
    SubProgramCreation& operator=(const SubProgramCreation&) = delete;

private:
    friend class SubProgram;

    GpuProgramCreateOutput m_Output;
    // The main device when one was present at the start; null: variants get no GPU program.
    GfxDevice* m_Device;
};

class SubProgram
{
public:
    enum
    {
        kParamSetCount = 4
    };

    // Creates the GPU program through the main device's CreateGpuProgram. The layout the device described
    // becomes the variant's, the parameter set that all four slots share (the one shared empty layout while
    // the device described none and the build added nothing); its channel bindings are copied. When the
    // device reports errors for the program, errors is replaced by a copy of them; without a list (null) the
    // device prints them on the console.
    SubProgram(const char* source, ShaderErrors* errors);
    // The same for a counted text (its bytes need not be followed by a NUL), as the device takes it.
    SubProgram(std::string_view source, ShaderErrors* errors);
    // The same through a build's creation record: the device's messages join errors, and a variant the
    // device described no channel bindings for takes unboundChannels.
    SubProgram(std::string_view source, SubProgramCreation& creation, ShaderErrors& errors,
               const VertexChannelBindings& unboundChannels);
    // Destroys the GPU program through the real device, then the parameter sets.
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Null when the device made none.
    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    // Slot 0-3 (the fog mode); null outside. With separate sets, the record of a fog mode is made on first
    // use from the finished first set and left unfinished, so that the device creates that mode's variant
    // before the record is used.
    const GpuProgramParameters* GetParams(int slot = 0) const;
    bool HasSeparateFogParams() const { return m_SeparateFogParams; }
    const VertexChannelBindings& GetChannelBindings() const { return m_Channels; }
    // What shader building completes after creation: the channel bindings and the parameter layout (made
    // here when the variant had none, so that the shared empty one is never written).
    VertexChannelBindings& GetChannelBindingsForBuild() { return m_Channels; }
    GpuProgramParameters& GetParamsForBuild();
    // Whether the variant has a layout of its own (the device described one or the build added to it).
    bool HasOwnParams() const { return m_Params != nullptr; }
    // The mesh channels the variant reads (bit per vertex channel).
    uint32_t GetChannelMask() const { return m_Channels.GetSourceMask(); }
    // Whether the GPU program exists and reports itself supported.
    bool IsGpuProgramSupported() const { return m_GpuProgram != nullptr && m_GpuProgram->IsSupported(); }
    // The block the variant was made in; null for one made on its own (with new).
    const SubProgramBlock* GetBlock() const { return m_Block; }

private:
    friend class SubProgramBlock;
    friend void DeleteSubProgram(SubProgram* subProgram);
    friend void DeleteSubPrograms(SubProgram* const* subPrograms, size_t count);

    // Destroys the GPU program through the given real device (null: deletes it) and forgets it.
    void DestroyGpuProgram(GfxDevice* realDevice);
    // Takes what the device described with the program it made (its parameter layout, whether fog modes
    // have layouts of their own, its channel bindings); the record is left as a new one.
    void AdoptCreateOutput(GpuProgramCreateOutput& output);

    // The records of fog modes 1-3, each made on first use.
    struct FogParamSets
    {
        std::unique_ptr<GpuProgramParameters> sets[kParamSetCount - 1];
    };

    // A build makes hundreds of variants side by side, most without parameters: the record holds what every
    // variant needs (a few words and the channel bindings) and points to the rest.
    SubProgramBlock* m_Block = nullptr;
    GpuProgram* m_GpuProgram = nullptr;
    // Null: the shared empty layout.
    std::unique_ptr<GpuProgramParameters> m_Params;
    // Made on first use, with separate sets only.
    mutable std::unique_ptr<FogParamSets> m_FogParamSets;
    VertexChannelBindings m_Channels;
    bool m_SeparateFogParams = false;
};

// Room for a fixed number of variants in one allocation (memory label Shader). Its references: the maker's,
// and one per slot, counted at creation so that making a variant costs no atomic operation; DeleteSubProgram
// drops a variant's after destroying it in place, and the maker's Release drops its own with those of the
// slots it left unused. The last release frees the block, on whatever thread it happens (atomic count).
// Making variants is for one thread at a time (the maker's); releases may come from any thread.
class SubProgramBlock
{
public:
    // [Limit: capacity >= 1]
    static SubProgramBlock* Create(size_t capacity);
    // The most variants a block holds while it stays a small block of the heap (per-thread free lists). A
    // larger one would come from the C library, whose frees of large blocks trim the heap that the next
    // build grows again page by page; shader building makes a program with more variants several blocks.
    static size_t GetSmallCapacity();
    // A variant made in the next free slot, as new SubProgram(source, errors) would make it; null when every
    // slot has been used (a slot is not used again after its variant is freed). Not after Release.
    SubProgram* Make(const char* source, ShaderErrors* errors);
    SubProgram* Make(std::string_view source, ShaderErrors* errors);
    SubProgram* Make(std::string_view source, SubProgramCreation& creation, ShaderErrors& errors,
                     const VertexChannelBindings& unboundChannels);
    // Ends the making: drops the maker's reference and those of the slots left unused.
    void Release();

    size_t GetCapacity() const { return m_Capacity; }
    size_t GetMadeCount() const { return m_Made; }
    // Before the maker's release: the maker's reference plus one per slot not freed; after: one per live
    // variant.
    uint32_t GetReferenceCount() const { return m_References.load(std::memory_order_acquire); }

    SubProgramBlock(const SubProgramBlock&) = delete;
    SubProgramBlock& operator=(const SubProgramBlock&) = delete;

private:
    friend void DeleteSubProgram(SubProgram* subProgram);
    friend void DeleteSubPrograms(SubProgram* const* subPrograms, size_t count);

    explicit SubProgramBlock(uint32_t capacity) : m_References(capacity + 1), m_Capacity(capacity) {}
    static size_t SlotsOffset();
    SubProgram* Slot(size_t index);
    // Drops count references (count >= 1).
    void Unreference(uint32_t count = 1);
    void Free();

    std::atomic<uint32_t> m_References;
    uint32_t m_Capacity;
    uint32_t m_Made = 0;
};

// The dense table's hash of a keyword set (wrapping 64-bit arithmetic); the table masks it to its buckets.
struct ShaderKeywordSetHash
{
    size_t operator()(ShaderKeywordSet k) const
    {
        uint64_t h = k * 4097u + 0x7ED55D16u;
        h = h ^ (h >> 19) ^ 0xC761C23Cu;
        h = h * 33u + 0x165667B1u;
        return size_t(h);
    }
};

class Program : public ThreadSharedObject
{
public:
    // The table's empty key: a wanted set equal to it is answered without the cache.
    static constexpr ShaderKeywordSet kEmptyCacheKey = ~ShaderKeywordSet(0);

    // Count 1; room for expectedVariants in both lists; empty cache; source value -1. [Limit: stage 0-5]
    Program(int expectedVariants, int stage);

    // Null is ignored. Keeps the variant when its GPU program is supported (or the main device is of
    // renderer kind 4, which keeps every variant); otherwise marks the program failed and destroys the
    // variant at once. Takes ownership either way.
    void AddSubProgram(SubProgram* subProgram, ShaderKeywordSet keywords);
    // The same with the keeping decided by the caller (shader building, which has asked the variant and the
    // device already): keep true keeps it, false fails the program and destroys the variant.
    void AddSubProgram(SubProgram* subProgram, ShaderKeywordSet keywords, bool keep)
    {
        if (subProgram == nullptr)
            return;
        if (keep)
            AddKeptSubPrograms(&subProgram, &keywords, 1);
        else
        {
            m_HasVariants = true;
            Reject(subProgram);
        }
    }
    // Shader building's kept variants, appended in order with their keyword sets (the keeping decided as
    // above, with keep true for each).
    void AddKeptSubPrograms(SubProgram* const* subPrograms, const ShaderKeywordSet* keywords, size_t count);
    // A variant was offered (or a source value was given) and none of the offered variants failed.
    bool IsSupported() const;
    // Refreshes the shadow-keyword flag; the OR of the kept variants' channel masks (0 without variants).
    uint32_t GetChannelMask();
    // The variant that best fits the wanted set, or null: score popcount(w & v) - 16 popcount(v & ~w),
    // highest wins, earliest on ties. Cached per wanted set. outFailed: 1 when no variant answers, else 0.
    SubProgram* FindVariant(ShaderKeywordSet wanted, int* outFailed = nullptr);

    void SetSourceValue(int32_t value) { m_SourceValue = value; }
    int32_t GetSourceValue() const { return m_SourceValue; }
    int32_t GetStage() const { return m_Stage; }
    bool HasVariants() const { return m_HasVariants; }
    bool HasFailed() const { return m_Failed; }
    bool UsesShadowKeywords() const { return m_UsesShadowKeywords; }
    size_t GetVariantCount() const { return m_VariantCount; }
    SubProgram* GetVariant(size_t index) const { return index < m_VariantCount ? m_Variants[index] : nullptr; }
    ShaderKeywordSet GetVariantKeywords(size_t index) const
    {
        return index < m_VariantCount ? m_VariantKeywords[index] : 0;
    }
    // How many times the variants were scored (a wanted set not yet cached); for tests and benchmarks.
    uint64_t GetScoringCount() const { return m_ScoringCount; }
    size_t GetCachedSetCount() const { return m_Cache.size(); }

protected:
    // Hands the kept variants to the main device's DestroySubPrograms.
    ~Program() override;

private:
    using VariantCache = google::dense_hash_map<ShaderKeywordSet, SubProgram*, ShaderKeywordSetHash,
                                                std::equal_to<ShaderKeywordSet>,
                                                InstanceIDMapAllocator<std::pair<const ShaderKeywordSet, SubProgram*>>>;

    SubProgram* ScoreVariants(ShaderKeywordSet wanted);
    // Fails the program and destroys the variant.
    void Reject(SubProgram* subProgram);

    // Room for at least count variants (the capacity at least doubles).
    void GrowVariants(size_t count);

    // The kept variants and, behind them in the same block (label DynamicArray), their keyword sets.
    SubProgram** m_Variants = nullptr;
    ShaderKeywordSet* m_VariantKeywords = nullptr;
    uint32_t m_VariantCount = 0;
    uint32_t m_VariantCapacity = 0;
    VariantCache m_Cache;
    bool m_CacheReady = false;
    int32_t m_SourceValue = -1;
    int32_t m_Stage = 0;
    bool m_HasVariants = false;
    bool m_Failed = false;
    bool m_UsesShadowKeywords = false;
    uint64_t m_ScoringCount = 0;
};

// Frees a variant the device was handed for destruction (what the shader system installs for the devices):
// one made on its own is deleted; one made in a block is destroyed in place and its block reference dropped.
// Null is ignored. A variant made in a block is freed only through here.
void DeleteSubProgram(SubProgram* subProgram);
// The same for count variants in order (a program's, as its device frees them); null entries are ignored. The
// references of the variants of one block are dropped together.
void DeleteSubPrograms(SubProgram* const* subPrograms, size_t count);
} // namespace Surfex
