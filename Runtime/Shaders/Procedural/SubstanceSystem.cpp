/*
 * Runs procedural material generation on one worker thread and hands the results to the thread
 * that calls Update. A material without a handle goes through the link queue, which the worker
 * packs in batches; one with a handle becomes a request that moves from pending to queue to
 * current to done. Input values set meanwhile are gathered in the request. Update wakes the
 * worker, drops leftover pending requests, runs the animation, then uploads and frees finished
 * results. The idle and generation checks visit the lists in the direction that requests travel.
 */
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/SystemInfo.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"
#include "Runtime/Shaders/Procedural/ProceduralTexture.h"
#include "Runtime/Shaders/Procedural/SubstanceBudget.h"

namespace
{
// Stored with release and loaded with acquire, so a thread that sees the pointer also sees the
// finished constructor.
std::atomic<SubstanceSystem*> g_SubstanceSystem{nullptr};
SubstanceMaterialHooks g_Hooks;
bool g_HooksSet = false;

// The player is always in play mode.
constexpr bool kPlayMode = true;

bool LoadsAtOnce(const ProceduralMaterial& material)
{
    const int behavior = material.GetLoadingBehavior();
    return behavior == kProceduralLoadingGenerate || behavior == kProceduralLoadingCache;
}

// The caller must hold the lock of the list passed in and keep it while using the result, since
// another thread may otherwise take the request away.
template <class List> ProceduralRequest* FindRequest(List& list, ProceduralMaterial* material)
{
    for (ProceduralRequest* request : list)
        if (request->material == material)
            return request;
    return nullptr;
}
} // namespace

SubstanceLock& SubstanceSystem::GetInputsLock()
{
    static SubstanceLock lock(kSubstanceLockInputs);
    return lock;
}

SubstanceSystem::SubstanceSystem(const SubstanceMaterialHooks& operations) : m_Operations(operations)
{
    // The semaphore reports its own failure to open.
    m_Signalled.store(0);
    // The callbacks get no system pointer of their own; FromHandle reads back the one given here.
    substanceContextInit(&m_Context, this, kSubstanceEngineVersion, 0);
    if (m_Context != nullptr)
    {
        substanceContextSetCallback(m_Context, kSubstanceCallbackMalloc, SubstanceCallbackOf(&OnMalloc));
        substanceContextSetCallback(m_Context, kSubstanceCallbackFree, SubstanceCallbackOf(&OnFree));
        substanceContextSetCallback(m_Context, kSubstanceCallbackInputImageLock,
                                    SubstanceCallbackOf(&OnInputImageLock));
        substanceContextSetCallback(m_Context, kSubstanceCallbackInputImageUnlock,
                                    SubstanceCallbackOf(&OnInputImageUnlock));
        substanceContextSetCallback(m_Context, kSubstanceCallbackRaiseMemoryBudget,
                                    SubstanceCallbackOf(&RaiseMemoryBudget));
        substanceContextSetCallback(m_Context, kSubstanceCallbackOutputCompleted,
                                    SubstanceCallbackOf(&OnOutputCompleted));
    }
    m_Thread.SetName("KavraSubstanceThread");
    m_Thread.Run(&ThreadMain, this);
    m_ProcessorUsageMode.store(1);
    m_Thread.SetPriority(kLowPriority);
}

SubstanceSystem::~SubstanceSystem()
{
    // The quit flag is raised before the signal: the other way round the worker could wake, see no
    // quit and block again, and WaitForExit would never return.
    m_Thread.SignalQuit();
    m_Wake.Signal();
    m_Thread.WaitForExit();
    // With the worker gone the lists need no locks. Pending and queued requests have not been
    // computed and own no pixels, so they are simply deleted.
    for (ProceduralRequest* request : m_Pending)
        delete request;
    for (ProceduralRequest* request : m_Queue)
        delete request;
    for (ProceduralRequest* request : m_Done)
    {
        FreeResults(request);
        delete request;
    }
    m_Pending.clear();
    m_Queue.clear();
    m_Done.clear();
    if (m_Context != nullptr)
        substanceContextRelease(m_Context);
}

// One wake-up serves up to kStepsPerWake requests. Quit is tested between wake-ups, so shutdown
// lets the remaining steps of the current one run first.
void* SubstanceSystem::ThreadMain(void* self)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(self);
    while (!system.m_Thread.IsQuitSignaled())
    {
        system.m_Wake.WaitForSignal(); // a failed wait is reported by the semaphore; carry on
        for (int step = 0; step < kStepsPerWake; ++step)
            system.ProcessNextRequest();
        int signalled = system.m_Signalled.load();
        // Swaps the flag to 0 whatever it holds, so the next WakeWorker posts again. Work left
        // over after the steps waits for a later Update to wake the thread.
        while (!system.m_Signalled.compare_exchange_weak(signalled, 0))
        {
        }
    }
    return nullptr;
}

void SubstanceSystem::ProcessNextRequest()
{
    LinkQueuedMaterials();

    ProceduralRequest* request = nullptr;
    {
        SubstanceLock::AutoLock queue(m_QueueLock);
        if (m_Queue.empty())
            return;
        request = m_Queue.front();
        {
            // Current is set before the pop and under the queue lock, so a thread that checks the
            // queue and then current finds the request in at least one of them.
            SubstanceLock::AutoLock current(m_CurrentLock);
            m_Current = request;
            // Kept apart from m_Current because other threads look at the material, and Integrate
            // may already have deleted the request while m_Current still points to it.
            m_CurrentMaterial = request->material;
        }
        m_Queue.pop_front();
    }

    ProceduralMaterial& material = *request->material;
    // Once popped, the request can't be found by SetPendingInputValue, so its values are read
    // without the queue lock.
    for (const auto& [name, value] : request->pendingInputs)
        material.ApplyInputValue(name, value);

    // OnOutputCompleted looks outputs up here by uid; entries of the previous request must not
    // catch deliveries of this one.
    m_OutputMap.clear();
    const bool started =
        m_Operations.startComputation != nullptr && m_Operations.startComputation(material, request->results);

    if (material.HasFlag(kProceduralMaterialLastOfLinkBatch))
    {
        // The last material of a batch goes back to its idle budget and gives up its input images
        // here, whether or not its computation started.
        ApplyMemoryBudget(&material, false, false);
        if (m_Operations.freeTextureInputImages != nullptr)
            m_Operations.freeTextureInputImages(material);
        material.ClearFlag(kProceduralMaterialLastOfLinkBatch);
    }

    if (started)
    {
        {
            // After the push the main thread may upload and delete the request, so nothing below
            // may touch it.
            SubstanceLock::AutoLock done(m_DoneLock);
            m_Done.push_back(request);
        }
        // The main thread hands the outputs over; a load waiting for them may hold it in its idle wait.
        WakeMainThreadForLoading();
    }
    else
    {
        FreeResults(request);
        delete request;
    }
    // Cleared last: a check that reads current before done can't miss the request, and
    // ForgetMaterial, waiting on CurrentUses, is held back while this method may still use the
    // material.
    SubstanceLock::AutoLock current(m_CurrentLock);
    m_Current = nullptr;
    m_CurrentMaterial = nullptr;
}

void SubstanceSystem::LinkQueuedMaterials()
{
    {
        // This early look keeps a step without link work from taking the inputs lock. The lock is
        // given up again because inputs and linking have lower ranks and must be taken first.
        SubstanceLock::AutoLock linkQueue(m_LinkQueueLock);
        if (m_LinkQueue.empty())
            return;
    }
    // Linking reads and rewrites the batch's inputs (identifiers, indices, baked values).
    SubstanceLock::AutoLock inputs(GetInputsLock());
    SubstanceLock::AutoLock linking(m_LinkingLock);
    std::vector<ProceduralMaterial*> batch;
    {
        SubstanceLock::AutoLock linkQueue(m_LinkQueueLock);
        // A copy, not a swap: the materials stay in the link queue while they are packed, so
        // IsGenerationDone and GetCounts still see them as unfinished.
        batch = m_LinkQueue;
    }
    if (batch.empty())
        return;
    if (m_Operations.packSubstances != nullptr)
        m_Operations.packSubstances(batch);
    else
        for (ProceduralMaterial* material : batch)
            material->SetFlag(kProceduralMaterialBroken); // nothing can link it

    for (ProceduralMaterial* material : batch)
    {
        // With a behavior that LoadsAtOnce accepts, a material put here by QueueForLinking alone
        // is linked and then left; one that came through QueueMaterial carries the generation flag
        // and goes on to be computed.
        const bool waitsForRequest =
            !material->HasFlag(kProceduralMaterialGenerationRequested) && kPlayMode && LoadsAtOnce(*material);
        // A material the batch left without a handle (passed over by the linker) would only come straight
        // back to the link queue; it keeps what its textures have.
        if (!material->IsBroken() && !waitsForRequest && material->GetHandleRecord() != nullptr)
            QueueMaterial(material);
        SubstanceLock::AutoLock linkQueue(m_LinkQueueLock);
        // Removed after QueueMaterial, so a material to be computed is in the request queue before
        // it leaves this one. Materials added during packing are not in the batch and stay for the
        // next step.
        m_LinkQueue.erase(std::remove(m_LinkQueue.begin(), m_LinkQueue.end(), material), m_LinkQueue.end());
    }
    // ProcessNextRequest acts on this flag when it computes the material. It calls this method
    // before it takes a request, so setting the flag after queueing is in time.
    batch.back()->SetFlag(kProceduralMaterialLastOfLinkBatch);
}

// A forgotten material is being destroyed (its textures may be gone already): it is never queued again.
void SubstanceSystem::QueueMaterial(ProceduralMaterial* material)
{
    if (material == nullptr || material->IsBroken() || material->HasFlag(kProceduralMaterialForgotten))
        return;
    if (material->GetHandleRecord() != nullptr)
    {
        // Both locks are held over the move, so a check of pending and then queue can't find the
        // request in neither list.
        SubstanceLock::AutoLock pending(m_PendingLock);
        SubstanceLock::AutoLock queue(m_QueueLock);
        if (FindRequest(m_Queue, material) != nullptr)
            return;
        const auto inPending =
            std::find_if(m_Pending.begin(), m_Pending.end(),
                         [material](ProceduralRequest* r) { return r->material == material; });
        if (inPending != m_Pending.end())
        {
            // The pending request moves with its values: setting an input to 1 and then to 2
            // leaves one request holding 2.
            m_Queue.push_back(*inPending);
            m_Pending.erase(inPending);
            return;
        }
        ProceduralRequest* request = new ProceduralRequest;
        request->material = material;
        m_Queue.push_back(request);
        return;
    }
    // Remembers that a computation was asked for, so LinkQueuedMaterials queues the material again
    // once it has a handle.
    if (kPlayMode && LoadsAtOnce(*material))
        material->SetFlag(kProceduralMaterialGenerationRequested);
    QueueForLinking(material);
}

void SubstanceSystem::QueueForLinking(ProceduralMaterial* material)
{
    if (material == nullptr || material->IsBroken() || material->GetHandleRecord() != nullptr ||
        material->HasFlag(kProceduralMaterialForgotten))
        return;
    {
        // Linking reads values from the material itself, so those of a pending request are applied
        // now and the request goes. Inputs is the outermost rank and is taken before pending.
        SubstanceLock::AutoLock inputs(GetInputsLock());
        SubstanceLock::AutoLock pending(m_PendingLock);
        const auto inPending =
            std::find_if(m_Pending.begin(), m_Pending.end(),
                         [material](ProceduralRequest* r) { return r->material == material; });
        if (inPending != m_Pending.end())
        {
            ProceduralRequest* request = *inPending;
            m_Pending.erase(inPending);
            for (const auto& [name, value] : request->pendingInputs)
                material->ApplyInputValue(name, value);
            delete request;
        }
    }
    // Taken after the pending lock is released, since link-queue ranks below pending.
    SubstanceLock::AutoLock linkQueue(m_LinkQueueLock);
    if (std::find(m_LinkQueue.begin(), m_LinkQueue.end(), material) == m_LinkQueue.end())
        m_LinkQueue.push_back(material);
}

void SubstanceSystem::SetPendingInputValue(ProceduralMaterial* material, const EngineString& name,
                                           const SubstanceValue& value)
{
    if (material == nullptr || material->IsBroken())
        return;
    if (material->GetHandleRecord() == nullptr)
    {
        material->ApplyInputValue(name, value);
        return;
    }
    // Held to the end, so LinkQueuedMaterials, which needs it too, can't pack the material between
    // the look at the link queue and the store.
    SubstanceLock::AutoLock inputs(GetInputsLock());
    bool inLinkQueue = false;
    {
        // Looked up first and remembered, because this lock may not be taken under the pending or
        // queue lock.
        SubstanceLock::AutoLock linkQueue(m_LinkQueueLock);
        inLinkQueue = std::find(m_LinkQueue.begin(), m_LinkQueue.end(), material) != m_LinkQueue.end();
    }
    {
        SubstanceLock::AutoLock pending(m_PendingLock);
        SubstanceLock::AutoLock queue(m_QueueLock);
        ProceduralRequest* request = FindRequest(m_Queue, material);
        if (request == nullptr)
            request = FindRequest(m_Pending, material);
        if (request != nullptr)
        {
            request->pendingInputs[name] = value;
            return;
        }
        if (!inLinkQueue)
        {
            // A new pending request lives only until the next Update unless QueueMaterial moves it
            // to the queue first.
            request = new ProceduralRequest;
            request->material = material;
            request->pendingInputs[name] = value;
            m_Pending.push_back(request);
            return;
        }
    }
    // In the link queue with no request to carry the value: it must be in the material before the
    // batch is packed.
    material->ApplyInputValue(name, value);
}

void SubstanceSystem::RegisterAnimatedMaterial(ProceduralMaterial* material)
{
    if (material == nullptr || !material->HasFlag(kProceduralMaterialAnimated))
        return;
    SubstanceLock::AutoLock animated(m_AnimatedLock);
    if (std::find(m_Animated.begin(), m_Animated.end(), material) == m_Animated.end())
        m_Animated.push_back(material);
}

void SubstanceSystem::WakeWorker()
{
    // Only the change from 0 to 1 posts, so ten calls before the worker resets the flag cost one
    // post, not ten.
    int expected = 0;
    if (m_Signalled.compare_exchange_strong(expected, 1))
        m_Wake.Signal(); // a failed post is reported by the semaphore
}

bool SubstanceSystem::IsIdle()
{
    const SubstanceSystemCounts counts = GetCounts();
    return counts.linkQueue == 0 && counts.pending == 0 && counts.queue == 0 && counts.done == 0 &&
           !counts.current;
}

SubstanceSystemCounts SubstanceSystem::GetCounts()
{
    // Each lock is taken and released on its own, so the counts are no common snapshot. The order
    // follows a request's way from pending to done, so one that moves meanwhile may be counted
    // twice but is not skipped.
    SubstanceSystemCounts counts;
    {
        SubstanceLock::AutoLock lock(m_LinkQueueLock);
        counts.linkQueue = m_LinkQueue.size();
    }
    {
        SubstanceLock::AutoLock lock(m_PendingLock);
        counts.pending = m_Pending.size();
    }
    {
        SubstanceLock::AutoLock lock(m_QueueLock);
        counts.queue = m_Queue.size();
    }
    {
        SubstanceLock::AutoLock lock(m_CurrentLock);
        counts.current = m_Current != nullptr;
    }
    {
        SubstanceLock::AutoLock lock(m_DoneLock);
        counts.done = m_Done.size();
    }
    return counts;
}

void SubstanceSystem::Update(bool discard)
{
    if (!IsIdle())
        WakeWorker();

    {
        // Drops values that no QueueMaterial call has claimed. This comes before the animation, so
        // values set by the animation survive until the next update.
        SubstanceLock::AutoLock pending(m_PendingLock);
        for (ProceduralRequest* request : m_Pending)
            delete request;
        m_Pending.clear();
    }

    // Animation rests during WaitForGeneration, since it could queue new work for the generation
    // being waited for.
    if (!m_Waiting.load() && !discard && m_Operations.updateAnimation != nullptr)
    {
        const TimeManager* time = GetTimeManagerPtr();
        const float now = time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
        // Animating sets inputs and queues rebuilds (inputs, pending and queue locks), so it runs on a copy
        // taken under the animated lock rather than inside it.
        std::vector<ProceduralMaterial*> animatedMaterials;
        {
            SubstanceLock::AutoLock animated(m_AnimatedLock);
            animatedMaterials = m_Animated;
        }
        for (ProceduralMaterial* material : animatedMaterials)
            m_Operations.updateAnimation(*material, now);
    }

    for (int integrated = 0; integrated <= kStepsPerWake; ++integrated)
    {
        ProceduralRequest* request = nullptr;
        {
            SubstanceLock::AutoLock done(m_DoneLock);
            if (m_Done.empty())
                break;
            request = m_Done.front();
            m_Done.pop_front();
        }
        // Runs outside the done lock: that lock is taken alone, and the upload hook may need
        // others.
        Integrate(request);
    }

    if (discard)
    {
        // Discarding drops requests that have not started; the link queue, the current request and
        // any remaining done requests stay.
        SubstanceLock::AutoLock queue(m_QueueLock);
        for (ProceduralRequest* request : m_Queue)
            delete request;
        m_Queue.clear();
    }
}

void SubstanceSystem::Integrate(ProceduralRequest* request)
{
    // The pixels are freed right after the uploads, so the hook must not keep the pointer. Without
    // a hook the results are freed unused.
    if (m_Operations.uploadOutput != nullptr)
        for (auto& [texture, output] : request->results)
            if (output.pixels != nullptr)
                m_Operations.uploadOutput(*texture, output);
    FreeResults(request);
    delete request;
}

void SubstanceSystem::FreeResults(ProceduralRequest* request)
{
    for (auto& entry : request->results)
    {
        if (entry.second.pixels != nullptr)
            FreeLabeled(entry.second.pixels, kMemSubstance);
        entry.second.pixels = nullptr;
    }
}

bool SubstanceSystem::IsGenerationDone()
{
    // The lists are checked in the order a request passes through them. In the reverse order it
    // could move from a list not yet checked to one already checked, and the wait would end early.
    const int generation = GetLoadGeneration();
    const auto ofGeneration = [generation](const ProceduralRequest* request)
    { return request->material->GetLoadGeneration() == generation; };
    {
        SubstanceLock::AutoLock lock(m_LinkQueueLock);
        for (const ProceduralMaterial* material : m_LinkQueue)
            if (material->GetLoadGeneration() == generation)
                return false;
    }
    {
        SubstanceLock::AutoLock lock(m_PendingLock);
        if (std::any_of(m_Pending.begin(), m_Pending.end(), ofGeneration))
            return false;
    }
    {
        SubstanceLock::AutoLock lock(m_QueueLock);
        if (std::any_of(m_Queue.begin(), m_Queue.end(), ofGeneration))
            return false;
    }
    {
        SubstanceLock::AutoLock lock(m_CurrentLock);
        if (m_CurrentMaterial != nullptr && m_CurrentMaterial->GetLoadGeneration() == generation)
            return false;
    }
    SubstanceLock::AutoLock lock(m_DoneLock);
    return std::none_of(m_Done.begin(), m_Done.end(), ofGeneration);
}

// Blocks until no work of the current generation is left. The caller must not hold a lock the
// worker needs, such as the inputs lock, or linking can't finish.
void SubstanceSystem::WaitForGeneration(SubstanceProgress* progress)
{
    m_Waiting.store(true);
    const auto linkQueueSize = [this]
    {
        SubstanceLock::AutoLock lock(m_LinkQueueLock);
        return m_LinkQueue.size();
    };
    size_t n = linkQueueSize();
    if (progress != nullptr)
        progress->total += static_cast<float>(n);
    const bool onMainThread = CurrentThreadIsMainThread();
    // Elsewhere (the loading thread) the main thread's update moves the work on: it runs now, not at the
    // end of its idle wait.
    if (!onMainThread)
        WakeMainThreadForLoading();
    // Counts the materials that left the link queue since the last count into the record.
    const auto countProgress = [&]
    {
        const size_t now = linkQueueSize();
        // Converted before subtracting, because sizes are unsigned: growth from 2 to 3 gives -1,
        // not a huge number, and progress falls back by one.
        const float left = static_cast<float>(n) - static_cast<float>(now);
        progress->done = std::min(progress->done + left, progress->total);
        // With total 4, scale 0.5 and 3 materials gone, the target gets 3 * 0.5 / 4 = 0.375. A
        // total of 0 reports 1, whatever the scale.
        if (progress->target != nullptr)
            *progress->target = progress->total != 0.0f ? progress->done * progress->scale / progress->total : 1.0f;
        n = now;
    };
    bool polled = false;
    while (!IsGenerationDone())
    {
        // This thread is blocked here, so it must run the update itself: Update wakes the worker
        // and empties the done list that the wait depends on.
        if (onMainThread)
            Update(false);
        if (progress != nullptr)
            countProgress();
        polled = true;
        Thread::Sleep(kPollSeconds);
    }
    // The materials that left the queue after the last poll count too: a wait that reported progress ends
    // with all of it, not with the figure of its last poll.
    if (progress != nullptr && polled)
        countProgress();
    m_Waiting.store(false);
}

bool SubstanceSystem::CurrentUses(ProceduralMaterial* material)
{
    SubstanceLock::AutoLock lock(m_CurrentLock);
    if (m_CurrentMaterial == nullptr)
        return false;
    // Materials may share one handle record, and a computation on a shared record counts as use
    // even when it belongs to another material.
    const SubstanceHandleRecord* record = material->GetHandleRecord();
    return m_CurrentMaterial == material ||
           (record != nullptr && m_CurrentMaterial->GetHandleRecord() == record);
}

bool SubstanceSystem::CurrentUsesArchive(SubstanceArchive* archive)
{
    SubstanceLock::AutoLock lock(m_CurrentLock);
    return m_CurrentMaterial != nullptr && m_CurrentMaterial->GetArchive() == archive;
}

template <class Matches> void SubstanceSystem::ForgetMatching(Matches matches)
{
    {
        SubstanceLock::AutoLock animated(m_AnimatedLock);
        m_Animated.erase(std::remove_if(m_Animated.begin(), m_Animated.end(), matches), m_Animated.end());
        // The worker holds this lock for a whole batch, so taking it waits until no batch copy
        // contains the material any more. The request queue is cleared afterwards, as the end of a
        // batch may have added to it.
        SubstanceLock::AutoLock linking(m_LinkingLock);
        SubstanceLock::AutoLock linkQueue(m_LinkQueueLock);
        m_LinkQueue.erase(std::remove_if(m_LinkQueue.begin(), m_LinkQueue.end(), matches), m_LinkQueue.end());
    }
    {
        SubstanceLock::AutoLock queue(m_QueueLock);
        for (auto it = m_Queue.begin(); it != m_Queue.end();)
        {
            if (matches((*it)->material))
            {
                delete *it;
                it = m_Queue.erase(it);
            }
            else
                ++it;
        }
    }
}

void SubstanceSystem::ForgetMaterial(ProceduralMaterial* material)
{
    if (material == nullptr || material->HasFlag(kProceduralMaterialForgotten))
        return;
    const auto matches = [material](ProceduralMaterial* other) { return other == material; };
    ForgetMatching(matches);
    {
        // Pending values of the material would otherwise outlive it until the next update.
        SubstanceLock::AutoLock pending(m_PendingLock);
        for (auto it = m_Pending.begin(); it != m_Pending.end();)
        {
            if ((*it)->material == material)
            {
                delete *it;
                it = m_Pending.erase(it);
            }
            else
                ++it;
        }
    }
    // Waits for the worker to finish with the material or its handle record. Called on the worker
    // for its own current material, this would never end.
    while (CurrentUses(material))
        Thread::Sleep(kPollSeconds);
    {
        // Swept after the wait, because a finished request enters done before current is cleared.
        SubstanceLock::AutoLock done(m_DoneLock);
        for (auto it = m_Done.begin(); it != m_Done.end();)
        {
            if ((*it)->material == material)
            {
                FreeResults(*it);
                delete *it;
                it = m_Done.erase(it);
            }
            else
                ++it;
        }
    }
    {
        SubstanceLock::AutoLock budget(m_BudgetLock);
        if (m_BudgetMaterial == material)
            m_BudgetMaterial = nullptr;
    }
    // From here on QueueMaterial and QueueForLinking refuse the material, and a second
    // ForgetMaterial returns at once.
    material->SetFlag(kProceduralMaterialForgotten);
}

void SubstanceSystem::ForgetTexture(ProceduralTexture* texture)
{
    if (texture != nullptr)
        ForgetMaterial(texture->GetSubstanceMaterial());
}

void SubstanceSystem::ForgetArchive(SubstanceArchive* archive)
{
    if (archive == nullptr)
        return;
    const auto matches = [archive](ProceduralMaterial* material)
    { return material->GetArchive() == archive; };
    // The same sequence as in ForgetMaterial, matched by archive. The materials are not marked as
    // forgotten, so they can be queued again.
    ForgetMatching(matches);
    while (CurrentUsesArchive(archive))
        Thread::Sleep(kPollSeconds);
    {
        SubstanceLock::AutoLock done(m_DoneLock);
        for (auto it = m_Done.begin(); it != m_Done.end();)
        {
            if (matches((*it)->material))
            {
                FreeResults(*it);
                delete *it;
                it = m_Done.erase(it);
            }
            else
                ++it;
        }
    }
    SubstanceLock::AutoLock budget(m_BudgetLock);
    if (m_BudgetMaterial != nullptr && matches(m_BudgetMaterial))
        m_BudgetMaterial = nullptr;
}

void SubstanceSystem::SetCurrentResults(const SubstanceResults& results)
{
    // Read without the current lock, because the worker itself sets m_Current; call this from that
    // thread.
    if (m_Current != nullptr)
        m_Current->results = results;
}

void SubstanceSystem::ApplyMemoryBudget(ProceduralMaterial* material, bool active, bool raise)
{
    if (material == nullptr || material->GetHandle() == nullptr)
        return;
    if (raise)
        material->SetWorkingBudgetLevel(material->GetWorkingBudgetLevel() + 1);
    uint64_t bytes = SubstanceMemoryBudgetForLevel(active ? material->GetWorkingBudgetLevel()
                                                          : material->GetIdleBudgetLevel());
    // An active handle whose level yields 1 gets the figure of level 0 instead.
    if (active && bytes == 1)
        bytes = SubstanceMemoryBudgetForLevel(0);
    SubstanceResourceBudget budget;
    FillSubstanceResourceBudget(budget, m_ProcessorUsageMode.load(), GetProcessorCount(), bytes);
    SubstanceHandle* handle = material->GetHandle();
    if (substanceHandleSetResources(handle, 0, &budget, nullptr, 0) != kSubstanceOk)
        ErrorString("Failed to set substance memory budget");
    // A raise comes from the engine's own callback during a computation, so the handle is started
    // only for the other budget changes.
    if (!raise && substanceHandleStart(handle, 0) != kSubstanceOk)
        ErrorString("Failed to update substance memory budget");
}

void SubstanceSystem::ActivateBudget()
{
    // The budget lock is taken alone, so m_Current is read without its own lock; this too belongs
    // on the worker.
    SubstanceLock::AutoLock budget(m_BudgetLock);
    if (m_Current == nullptr)
        return;
    ProceduralMaterial* material = m_Current->material;
    // Two materials on one handle need no step down to idle in between; only a different handle is
    // lowered.
    if (m_BudgetMaterial != nullptr && m_BudgetMaterial->GetHandle() != material->GetHandle())
        ApplyMemoryBudget(m_BudgetMaterial, false, false);
    m_BudgetMaterial = material;
    ApplyMemoryBudget(material, true, false);
}

SubstanceSystem* SubstanceSystem::FromHandle(SubstanceHandle* handle)
{
    SubstanceContext* context = handle != nullptr ? substanceHandleGetContext(handle) : nullptr;
    return context != nullptr ? static_cast<SubstanceSystem*>(substanceContextGetDevice(context)) : nullptr;
}

void* SubstanceSystem::OnMalloc(size_t bytes, size_t alignment)
{
    // The option asks for null when memory runs out; the engine receives that null after it is
    // logged.
    void* memory = AllocateLabeled(bytes, alignment, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory,
                                   "", __LINE__);
    if (memory == nullptr)
        ErrorString("Could not allocate memory in OnMalloc (SubstanceSystem)");
    return memory;
}

void SubstanceSystem::OnFree(void* pointer)
{
    FreeLabeled(pointer, kMemSubstance);
}

void SubstanceSystem::OnInputImageLock(SubstanceHandle* handle, uintptr_t, unsigned inputIndex,
                                       SubstanceTextureInputDesc* pushed,
                                       const SubstanceTextureInputDesc* wanted)
{
    SubstanceSystem* system = FromHandle(handle);
    if (system == nullptr || system->m_Current == nullptr ||
        system->m_Operations.applyTextureInput == nullptr)
        return;
    system->m_Operations.applyTextureInput(*system->m_Current->material, inputIndex, pushed, wanted);
}

void SubstanceSystem::OnInputImageUnlock(SubstanceHandle*, uintptr_t, unsigned, SubstanceTextureInputDesc*,
                                         const SubstanceTextureInputDesc*)
{
}

void SubstanceSystem::RaiseMemoryBudget(SubstanceHandle* handle)
{
    SubstanceSystem* system = FromHandle(handle);
    if (system == nullptr || system->m_Current == nullptr)
        return;
    ProceduralMaterial* material = system->m_Current->material;
    // Goes up one level per call, and changes nothing once the highest working level is reached.
    if (material->GetWorkingBudgetLevel() != kSubstanceHighestWorkingLevel)
        system->ApplyMemoryBudget(material, true, true);
}

void SubstanceSystem::OnOutputCompleted(SubstanceHandle* handle, unsigned outputIndex)
{
    SubstanceSystem* system = FromHandle(handle);
    if (system == nullptr)
        return;
    SubstanceOutputDesc desc;
    if (substanceHandleGetOutputDesc(handle, outputIndex, &desc) != kSubstanceOk)
        return;
    // Outputs that are not in the map are skipped silently; one whose texture has since taken
    // another uid gets the warning below.
    const auto found = system->m_OutputMap.find(desc.uid);
    if (found == system->m_OutputMap.end())
        return;
    ProceduralTexture* texture = found->second;
    if (texture->GetCurrentUID() != desc.uid || system->m_Current == nullptr)
    {
        WarningFormat("Received Substance output %08x with no associated texture", desc.uid);
        return;
    }
    SubstanceOutputTexture output{};
    if (substanceHandleGetOutput(handle, kSubstanceOutputByUID, desc.uid, 1, &output) != kSubstanceOk)
    {
        ErrorString("Failed to retrieve substance texture data");
        return;
    }
    // From here the request owns the pixels until FreeResults gives them back.
    SubstanceOutputTexture& slot = system->m_Current->results[texture];
    if (slot.pixels != nullptr)
        FreeLabeled(slot.pixels, kMemSubstance); // a second delivery replaces the first
    slot = output;
}

SubstanceSystem* GetSubstanceSystem()
{
    return g_SubstanceSystem.load(std::memory_order_acquire);
}

void SetSubstanceMaterialHooks(const SubstanceMaterialHooks* hooks)
{
    // Null resets to default hooks, and g_HooksSet lets the getter tell that apart from hooks that
    // were really set.
    g_Hooks = hooks != nullptr ? *hooks : SubstanceMaterialHooks();
    g_HooksSet = hooks != nullptr;
}

const SubstanceMaterialHooks* GetSubstanceMaterialHooks()
{
    return g_HooksSet ? &g_Hooks : nullptr;
}

void CreateSubstanceSystem()
{
    // Check and store are separate steps, so creation belongs on one thread. A second call while a
    // system exists does nothing.
    if (GetSubstanceSystem() == nullptr)
        g_SubstanceSystem.store(new SubstanceSystem(g_Hooks), std::memory_order_release);
}

void DestroySubstanceSystem()
{
    // The pointer is cleared before the destructor runs, so GetSubstanceSystem returns null during
    // the teardown. With no system this deletes null, which does nothing.
    delete g_SubstanceSystem.exchange(nullptr, std::memory_order_acq_rel);
}
