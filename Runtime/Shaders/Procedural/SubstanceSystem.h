#pragma once

// The one process-wide coordinator of procedural materials. It owns the kit context, the worker thread
// "KavraSubstanceThread" that links graphs and computes outputs, the request lists between the main thread,
// the loading thread and the worker, the kit's memory and processor budget, and the main-thread update that
// hands finished outputs to their textures.
//
// A request moves pending -> queued -> current -> done -> integrated. The worker sleeps on a semaphore;
// a busy system's Update posts one wake-up until the worker has run its 40 steps and cleared the signalled
// flag. Locks are taken in the order of SubstanceLockOrder.h (checked in debug builds).
//
// The computation steps that belong to the materials and textures themselves (linking a batch, starting a
// computation, handing an input image, animation, uploading an output) are reached through
// SubstanceMaterialHooks (SetSubstanceMaterialHooks; the procedural material class installs its own at
// start-up, tests may bring others); without them every material queued for linking is marked broken.

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Shaders/Procedural/SubstanceInput.h"
#include "Runtime/Shaders/Procedural/SubstanceLockOrder.h"

class ProceduralMaterial;
class ProceduralTexture;
class SubstanceArchive;

// Linked graph data and the kit handle made from it, shared by the materials of one link batch. Allocated
// with alignment 32 under the "Substance" label.
struct SubstanceHandleRecord
{
    void* linkedData = nullptr;
    SubstanceHandle* handle = nullptr;
    std::atomic<int> referenceCount{0};
    bool archiveOwnsData = false; // the linked data is the archive's copy (kept per prototype name)
};

using SubstanceResults = std::map<ProceduralTexture*, SubstanceOutputTexture>;

struct ProceduralRequest
{
    ProceduralMaterial* material = nullptr;
    std::map<EngineString, SubstanceValue> pendingInputs;
    SubstanceResults results;
};

// Progress of a wait for a load generation: done x scale / total is written to *target.
struct SubstanceProgress
{
    float* target = nullptr;
    float scale = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
};

struct SubstanceMaterialHooks
{
    // Links a batch of materials (those that fail are marked broken).
    void (*packSubstances)(std::vector<ProceduralMaterial*>& batch) = nullptr;
    // Computes the material's outputs into results (through the output map and the kit's callbacks); false
    // when the computation did not start.
    bool (*startComputation)(ProceduralMaterial& material, SubstanceResults& results) = nullptr;
    // Fills the kit's image descriptor of a texture input (the input-image lock callback).
    void (*applyTextureInput)(ProceduralMaterial& material, unsigned inputIndex,
                              SubstanceTextureInputDesc* pushed,
                              const SubstanceTextureInputDesc* wanted) = nullptr;
    void (*freeTextureInputImages)(ProceduralMaterial& material) = nullptr;
    void (*updateAnimation)(ProceduralMaterial& material, float time) = nullptr;
    // Main thread: hands one finished output to its texture (the pixels are freed afterwards).
    void (*uploadOutput)(ProceduralTexture& texture, const SubstanceOutputTexture& output) = nullptr;
};

// Snapshot of the list sizes (each read under its own lock).
struct SubstanceSystemCounts
{
    size_t linkQueue = 0;
    size_t pending = 0;
    size_t queue = 0;
    size_t done = 0;
    bool current = false;
};

class SubstanceSystem
{
public:
    static constexpr int kStepsPerWake = 40;
    static constexpr double kPollSeconds = 0.001;

    explicit SubstanceSystem(const SubstanceMaterialHooks& operations = SubstanceMaterialHooks());
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    // Main thread, once a frame (discard: the loading manager shutting down drops queued requests).
    void Update(bool discard);
    // Posts one wake-up to the worker unless one is outstanding.
    void WakeWorker();
    // Whether a wake-up is posted and the worker has not finished its steps for it.
    bool IsWakeOutstanding() const { return m_Signalled.load() != 0; }
    bool IsIdle();
    bool IsGenerationDone();
    void WaitForGeneration(SubstanceProgress* progress);

    void QueueMaterial(ProceduralMaterial* material);
    void QueueForLinking(ProceduralMaterial* material);
    void SetPendingInputValue(ProceduralMaterial* material, const EngineString& name,
                              const SubstanceValue& value);
    void RegisterAnimatedMaterial(ProceduralMaterial* material);

    // Main thread: drop everything that refers to an object about to be destroyed, waiting while the
    // worker computes for it.
    void ForgetMaterial(ProceduralMaterial* material);
    void ForgetTexture(ProceduralTexture* texture);
    void ForgetArchive(SubstanceArchive* archive);

    // Worker: the request being computed and its output map (UID -> receiving texture).
    ProceduralRequest* GetCurrentRequest() const { return m_Current; }
    std::map<uint32_t, ProceduralTexture*>& GetOutputMap() { return m_OutputMap; }
    void SetCurrentResults(const SubstanceResults& results);
    void ActivateBudget();
    void ApplyMemoryBudget(ProceduralMaterial* material, bool active, bool raise);

    SubstanceContext* GetContext() const { return m_Context; }
    int GetLoadGeneration() const { return m_LoadGeneration.load(std::memory_order_acquire); }
    void IncreaseLoadGeneration() { m_LoadGeneration.fetch_add(1, std::memory_order_acq_rel); }
    int GetProcessorUsageMode() const { return m_ProcessorUsageMode; }
    void SetProcessorUsageMode(int mode) { m_ProcessorUsageMode = mode; }
    const Thread& GetThread() const { return m_Thread; }
    SubstanceSystemCounts GetCounts();

    // The static lock of the materials' inputs (outermost of all).
    static SubstanceLock& GetInputsLock();

private:
    static void* ThreadMain(void* self);
    void ProcessNextRequest();
    void LinkQueuedMaterials();
    void Integrate(ProceduralRequest* request);
    static void FreeResults(ProceduralRequest* request);
    bool CurrentUses(ProceduralMaterial* material);
    bool CurrentUsesArchive(SubstanceArchive* archive);
    template <class Matches> void ForgetMatching(Matches matches);

    static void* OnMalloc(size_t bytes, size_t alignment);
    static void OnFree(void* pointer);
    static void OnInputImageLock(SubstanceHandle* handle, uintptr_t userData, unsigned inputIndex,
                                 SubstanceTextureInputDesc* pushed, const SubstanceTextureInputDesc* wanted);
    static void OnInputImageUnlock(SubstanceHandle* handle, uintptr_t userData, unsigned inputIndex,
                                   SubstanceTextureInputDesc* pushed,
                                   const SubstanceTextureInputDesc* wanted);
    static void RaiseMemoryBudget(SubstanceHandle* handle);
    static void OnOutputCompleted(SubstanceHandle* handle, unsigned outputIndex);
    static SubstanceSystem* FromHandle(SubstanceHandle* handle);

    SubstanceMaterialHooks m_Operations;
    SubstanceContext* m_Context = nullptr;
    std::map<uint32_t, ProceduralTexture*> m_OutputMap;
    std::atomic<int> m_LoadGeneration{0};
    std::list<ProceduralRequest*> m_Pending;
    std::list<ProceduralRequest*> m_Queue;
    std::list<ProceduralRequest*> m_Done;
    std::vector<ProceduralMaterial*> m_LinkQueue;
    Thread m_Thread;
    SubstanceLock m_QueueLock{kSubstanceLockQueue};
    SubstanceLock m_DoneLock{kSubstanceLockDone};
    SubstanceLock m_CurrentLock{kSubstanceLockCurrent};
    SubstanceLock m_LinkQueueLock{kSubstanceLockLinkQueue};
    SubstanceLock m_PendingLock{kSubstanceLockPending};
    SubstanceLock m_BudgetLock{kSubstanceLockBudget};
    SubstanceLock m_LinkingLock{kSubstanceLockLinking};
    SubstanceLock m_AnimatedLock{kSubstanceLockAnimated};
    ProceduralRequest* m_Current = nullptr; // written by the worker under the current lock
    // The current request's material, which other threads read under the current lock: the request itself
    // goes to the done list before the worker lets go of it, and the main thread may integrate and free it
    // from there at once.
    ProceduralMaterial* m_CurrentMaterial = nullptr;
    ProceduralMaterial* m_BudgetMaterial = nullptr;
    std::vector<ProceduralMaterial*> m_Animated;
    std::atomic<int> m_ProcessorUsageMode{1};
    std::atomic<bool> m_Waiting{false};
    Semaphore m_Wake;
    std::atomic<int> m_Signalled{0};
};

// The instance, or null before CreateSubstanceSystem and after DestroySubstanceSystem.
SubstanceSystem* GetSubstanceSystem();
void CreateSubstanceSystem();
void DestroySubstanceSystem();
// The material and texture steps the instance made by CreateSubstanceSystem uses (set before it is made);
// null: none.
void SetSubstanceMaterialHooks(const SubstanceMaterialHooks* hooks);
const SubstanceMaterialHooks* GetSubstanceMaterialHooks();
