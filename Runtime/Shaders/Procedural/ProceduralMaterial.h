#pragma once

// The run-time state of a procedural material that the procedural system reads and changes: its flag bits,
// the linked kit handle it shares with its link batch, its archive, loading behaviour, load generation,
// budget levels, inputs and output textures. The asset side (stored form, rendering, the computation itself)
// builds on it.
//
// Threads: the flag bits and the handle record are read and written by the main thread, the loading thread
// and the procedural worker, so they are atomic; the inputs are guarded by the inputs lock
// (SubstanceSystem::GetInputsLock); the budget levels belong to the worker.

#include <atomic>
#include <vector>

#include "Runtime/Shaders/Procedural/SubstanceBudget.h"
#include "Runtime/Shaders/Procedural/SubstanceInput.h"

class ProceduralTexture;
class SubstanceArchive;
struct SubstanceHandleRecord;

// Bits of m_Flags.
enum ProceduralMaterialFlags : unsigned
{
    kProceduralMaterialAnimated = 1u << 2,
    kProceduralMaterialGenerationRequested = 1u << 6,
    kProceduralMaterialBroken = 1u << 11,
    kProceduralMaterialLastOfLinkBatch = 1u << 13,
    kProceduralMaterialForgotten = 1u << 14,
};

// Loading behaviours the system looks at: 0 (generate at load) and 5 (generate from the cache, else build).
constexpr int kProceduralLoadingGenerate = 0;
constexpr int kProceduralLoadingCache = 5;

class ProceduralMaterial
{
public:
    ProceduralMaterial() = default;
    ProceduralMaterial(const ProceduralMaterial&) = delete;
    ProceduralMaterial& operator=(const ProceduralMaterial&) = delete;

    unsigned GetFlags() const { return m_Flags.load(std::memory_order_acquire); }
    bool HasFlag(unsigned bit) const { return (GetFlags() & bit) != 0; }
    void SetFlag(unsigned bit) { m_Flags.fetch_or(bit, std::memory_order_acq_rel); }
    void ClearFlag(unsigned bit) { m_Flags.fetch_and(~bit, std::memory_order_acq_rel); }
    bool IsBroken() const { return HasFlag(kProceduralMaterialBroken); }

    SubstanceHandleRecord* GetHandleRecord() const { return m_HandleRecord.load(std::memory_order_acquire); }
    void SetHandleRecord(SubstanceHandleRecord* record)
    {
        m_HandleRecord.store(record, std::memory_order_release);
    }
    // The kit handle of the record, or null.
    struct SubstanceHandle* GetHandle() const;

    SubstanceArchive* GetArchive() const { return m_Archive; }
    void SetArchive(SubstanceArchive* archive) { m_Archive = archive; }

    int GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(int behavior) { m_LoadingBehavior = behavior; }

    // The system's load generation when the material was made.
    int GetLoadGeneration() const { return m_LoadGeneration; }
    void SetLoadGeneration(int generation) { m_LoadGeneration = generation; }

    int GetWorkingBudgetLevel() const { return m_WorkingLevel; }
    void SetWorkingBudgetLevel(int level) { m_WorkingLevel = level; }
    int GetIdleBudgetLevel() const { return m_IdleLevel; }
    void SetIdleBudgetLevel(int level) { m_IdleLevel = level; }

    std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
    std::vector<ProceduralTexture*>& GetTextures() { return m_Textures; }

    // Stores a value into the input of that name (nothing when there is none); true when it changed.
    bool ApplyInputValue(const EngineString& name, const SubstanceValue& value);

private:
    std::atomic<unsigned> m_Flags{0};
    std::atomic<SubstanceHandleRecord*> m_HandleRecord{nullptr};
    SubstanceArchive* m_Archive = nullptr;
    int m_LoadingBehavior = kProceduralLoadingGenerate;
    int m_LoadGeneration = 0;
    int m_WorkingLevel = 0;
    int m_IdleLevel = kSubstanceIdleBudgetLevel;
    std::vector<SubstanceInput> m_Inputs;
    std::vector<ProceduralTexture*> m_Textures;
};
