/*
 * Runs queued loading operations one at a time on a loading thread and completes them in steps on
 * the main thread. AddToQueue retains an operation; RunLoop picks one by priority, performs it
 * and, if it has a main-thread half, hands it over through m_IntegrationOperation and waits.
 * UpdatePreloadingSingleStep starts the thread, integrates, hands the operation back and retires
 * finished ones. m_QueueMutex guards the queue, m_Current and m_Finished, while m_ProcessingMutex
 * marks an operation as being performed or retired. The main thread has to keep stepping, since
 * the loading thread blocks until its objects are integrated.
 */
#include "Runtime/Player/Loading/PreloadManager.h"

#include <algorithm>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Player/Loading/LevelLoading.h"
#include "Runtime/Player/Loading/LoadingHooks.h"
#include "Runtime/Player/Loading/PreloadData.h"
#include "Runtime/Player/PlayerLoop/PlayerRunStatistics.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/SerializedFile/SerializedFile.h"
#include "Runtime/Player/Settings/BuildSettings.h"

namespace
{
PreloadManager* s_PreloadManager = nullptr;
// While null, WaitOnSemaphore uses the semaphore's own wait.
PreloadManager::SemaphoreWaitFunction s_SemaphoreWait = nullptr;

constexpr size_t kPreloadThreadStackSize = 512 * 1024;
constexpr size_t kPreloadThreadTempAllocatorSize = 256 * 1024;
constexpr int kPreloadThreadProcessor = 1;
constexpr int32_t kPreloadDataPathID = 1;
// The progress a scene shows once read; its main-thread integration brings it to 1.
constexpr float kLevelReadCompletion = 0.9f;
// A failed semaphore wait is retried after this pause, the condition checked again [s].
constexpr double kFailedWaitPause = 0.01;
// While the thread is stopped [s].
constexpr double kStopPollInterval = 0.01;
// While everything is completed and nothing waits for integration [s].
constexpr double kWaitAllPollInterval = 0.02;
// Device generations of the two slowest devices ("iPhone2,1" and "iPhone3,*"): each main-thread step
// yields to the loading thread there.
constexpr int kSlowDeviceGenerations[] = {3, 8};
constexpr double kSlowDeviceYield = 0.001;

} // namespace

void WakeMainThreadForLoading()
{
    // Skipped without a persistent manager; WaitForAllAsyncOperationsToComplete then sleeps in
    // fixed intervals instead of waiting for this wake-up.
    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->GetMainThreadWake().Notify();
}

// PreloadLevelOperation ----------------------------------------------------------------------------------

PreloadLevelOperation::PreloadLevelOperation() : m_AwakeQueue(kMemSerialization) {}

PreloadLevelOperation::~PreloadLevelOperation() = default;

// The fields are all set before AddToQueue, because a running loading thread may pick the
// operation up at once. The queue holds a reference of its own beside the caller's, so either side
// can let go first.
PreloadLevelOperation* PreloadLevelOperation::LoadLevel(const std::string& levelPath,
                                                        const std::string& assetPath, int levelIndex,
                                                        int loadMode, bool mustCompleteNextFrame)
{
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    operation->m_LevelPath = levelPath;
    operation->m_AssetPath = assetPath;
    operation->m_LevelIndex = levelIndex;
    operation->m_LoadMode = loadMode;
    operation->m_MustCompleteNextFrame = mustCompleteNextFrame;
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

// The loading thread's half. It loads the listed assets, then the shared-asset file, then the
// scene, and leaves the scene's objects in m_AwakeQueue for IntegrateMainThread. An empty level
// path means assets without a scene, and the operation then completes right here.
void PreloadLevelOperation::Perform()
{
    PersistentManager& persistentManager = GetPersistentManager();
    LoadProgress progress;
    progress.progress = &m_Progress;
    progress.completion = kLevelReadCompletion;
    IShaderServices* shaders = GetShaderServices();
    if (shaders != nullptr)
        shaders->BeginProceduralLoad();

    if (!m_AssetPath.empty())
    {
        const int32_t preloadDataID =
            persistentManager.InstanceIDForPathAndPathID(m_AssetPath, kPreloadDataPathID);
        // A preload list that is already loaded is reused; otherwise it is read from the file.
        Object* object = Object::LookupInstanceIDLocked(preloadDataID);
        if (object == nullptr)
            object = persistentManager.LoadObjectOnLoadingThread(preloadDataID);
        // Anything else under path ID 1 is not a preload list: the scene loads without one.
        if (object != nullptr && object->GetClassID() == PreloadData::kClassID)
            for (const PPtr<Object>& asset : static_cast<PreloadData*>(object)->m_Assets)
                m_PreloadList.push_back(asset.GetInstanceID());
    }

    // The scene's objects in file order. Global managers come only from "mainData"'s start-up; an
    // additive scene brings no level managers but its lightmaps.
    std::vector<int32_t> loadList;
    if (!m_LevelPath.empty())
    {
        // Held while the file pointer is in use. If the file cannot be opened, loadList stays
        // empty and the load goes on without scene objects.
        persistentManager.Lock();
        if (SerializedFile* file = persistentManager.OpenSerializedFileByPath(m_LevelPath))
        {
            std::vector<int32_t> pathIDs;
            file->GetAllLoadableObjects(pathIDs);
            for (int32_t pathID : pathIDs)
            {
                const int classID = file->GetClassID(pathID);
                if (Object::IsDerivedFromClassID(classID, ClassID::GlobalGameManager))
                    continue;
                if (Object::IsDerivedFromClassID(classID, ClassID::LevelGameManager) &&
                    m_LoadMode == kLoadAdditive && classID != ClassID::LightmapSettings)
                    continue;
                loadList.push_back(pathID);
            }
        }
        persistentManager.Unlock();
    }

    // Set before the first load so that progress has its full scale from the start: 30 listed
    // assets and 70 scene objects give 100. Objects read by the shared-asset file load below are
    // not counted here.
    progress.total = float(m_PreloadList.size() + loadList.size());
    persistentManager.LoadObjectListOnLoadingThread(m_PreloadList.data(), int(m_PreloadList.size()),
                                                    &progress);

    if (m_LevelPath.empty())
    {
        persistentManager.WaitUntilIntegrated();
        if (shaders != nullptr)
            shaders->FinishProceduralLoad();
        // Progress is stored before m_Done, so a thread that sees the operation done also finds
        // its progress at 1.
        m_Progress.store(1.0f, std::memory_order_release);
        m_Done.store(true, std::memory_order_seq_cst);
        return;
    }

    if (!m_AssetPath.empty())
        persistentManager.LoadWholeFileOnLoadingThread(m_AssetPath, nullptr, nullptr, -1, false, &progress);
    // The assets must be integrated before the scene is read: TransferQueueTo moves what is queued
    // into m_AwakeQueue, and assets still waiting there would be carried along with the scene's
    // objects.
    persistentManager.WaitUntilIntegrated();
    persistentManager.Lock();
    if (!loadList.empty())
    {
        std::vector<int32_t> instanceIDs(loadList.size(), 0);
        persistentManager.LoadWholeFileOnLoadingThread(m_LevelPath, loadList.data(), instanceIDs.data(),
                                                       int(loadList.size()), true, &progress);
    }
    persistentManager.TransferQueueTo(m_AwakeQueue);
    persistentManager.Unlock();
    // The level's procedural materials have their outputs before the level is integrated.
    if (shaders != nullptr)
        shaders->FinishProceduralLoad();
    m_Progress.store(kLevelReadCompletion, std::memory_order_release);
}

// Prefers the build settings' name for the index and falls back on the last part of the path:
// "Data/Arena/level3" gives "level3", and a path without a slash is returned whole.
std::string PreloadLevelOperation::LoadedLevelName() const
{
    if (const BuildSettings* settings = GetBuildSettingsPtr())
        if (EngineString name = settings->GetLevelName(m_LevelIndex); !name.empty())
            return std::string(name.c_str());
    const size_t slash = m_LevelPath.find_last_of('/');
    return slash == std::string::npos ? m_LevelPath : m_LevelPath.substr(slash + 1);
}

void PreloadLevelOperation::IntegrateMainThread()
{
    if (!m_LevelPath.empty())
    {
        ++GetPlayerRunStatistics().levelsLoaded;
        RecordLoadedLevelName(LoadedLevelName());
        switch (m_LoadMode)
        {
        // The :: is needed because the static PreloadLevelOperation::LoadLevel hides the free
        // function inside this class.
        case kLoadSingle:
            ::LoadLevel(m_LevelIndex, m_LevelPath, m_AwakeQueue);
            break;
        case kLoadAdditive:
            IntegrateAdditiveLevel(m_LevelPath, m_AwakeQueue);
            break;
        case kLoadMainData:
            IntegrateMainDataLevel(m_AwakeQueue);
            break;
        // Any other mode integrates nothing, but the operation is still marked done below and its
        // queue cleared.
        default:
            break;
        }
    }
    else
    {
        // An operation without a scene left its objects in the persistent manager's queue, not in
        // m_AwakeQueue, so they are integrated from there, with no time budget passed.
        GetPersistentManager().IntegrateAllQueued();
    }
    m_PreloadList.clear();
    m_AwakeQueue.Clear();
    m_Progress.store(1.0f, std::memory_order_release);
    m_Done.store(true, std::memory_order_seq_cst);
}

// PreloadManager -----------------------------------------------------------------------------------------

PreloadManager::PreloadManager()
{
    m_Thread.SetName("KavraPreload");
}

// The thread runs on this object, so it must have ended before the members are destroyed.
PreloadManager::~PreloadManager()
{
    Stop();
}

void PreloadManager::SetSemaphoreWaitFunction(SemaphoreWaitFunction function)
{
    s_SemaphoreWait = function;
}

// False means the wait failed, not that there is no work. Both callers pause briefly and check
// their own condition again.
bool PreloadManager::WaitOnSemaphore(Semaphore& semaphore)
{
    return s_SemaphoreWait != nullptr ? s_SemaphoreWait(semaphore) : semaphore.WaitForSignal();
}

float PreloadManager::IntegrationBudgetForPriority(int priority)
{
    // Also the result for a priority not listed below, the same as for below normal.
    int milliseconds = 4;
    switch (priority)
    {
    case kLowPriority:
        milliseconds = 2;
        break;
    case kBelowNormalPriority:
        milliseconds = 4;
        break;
    case kNormalPriority:
        milliseconds = 10;
        break;
    case kHighPriority:
        milliseconds = 50;
        break;
    default:
        break;
    }
    // Callers expect seconds: high priority gives 50 / 1000 = 0.05.
    return float(milliseconds) / 1000.0f;
}

// Does not start the thread; the next UpdatePreloadingSingleStep does that. The reference is taken
// before the loading thread can see the operation, and the signal comes after the unlock so that
// the woken thread does not run into the held mutex.
void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    {
        Mutex::AutoLock lock(m_QueueMutex);
        operation->Retain();
        m_Queue.push_back(operation);
    }
    m_QueueSemaphore.Signal();
}

// Needs m_QueueMutex held and a queue that is not empty, since begin() + 1 is invalid on an empty
// one. Priorities 1, 3, 3 give the middle operation, because a later equal one does not replace
// the best.
PreloadManagerOperation* PreloadManager::PickHighestPriority()
{
    // The first of the greatest priority: equal priorities keep their arrival order.
    auto best = m_Queue.begin();
    for (auto it = m_Queue.begin() + 1; it != m_Queue.end(); ++it)
        if ((*it)->GetPriority() > (*best)->GetPriority())
            best = it;
    PreloadManagerOperation* operation = *best;
    m_Queue.erase(best);
    return operation;
}

void* PreloadManager::Run(void* userData)
{
    static_cast<PreloadManager*>(userData)->RunLoop();
    return nullptr;
}

void PreloadManager::RunLoop()
{
    GetMemoryManager().SetTempAllocatorSize(kPreloadThreadTempAllocatorSize);
    const LoadingHooks& hooks = GetLoadingHooks();
    if (hooks.attachThread != nullptr)
        hooks.attachThread(m_RootDomain);
    m_RootDomain = nullptr;

    // Quit is checked between operations, so one that has begun runs to its end, integration
    // included.
    while (!m_Thread.IsQuitSignaled())
    {
        m_QueueMutex.Lock();
        if (m_Queue.empty())
        {
            m_QueueMutex.Unlock();
            // Surplus wake-ups and failed waits only bring the loop back to its checks.
            if (!WaitOnSemaphore(m_QueueSemaphore))
                Thread::Sleep(kFailedWaitPause);
            continue;
        }
        PreloadManagerOperation* operation = PickHighestPriority();
        // Set under the same lock that removed the operation from the queue; otherwise
        // IsLoadingOrQueued could find it in neither place and report idle.
        m_Current = operation;
        m_QueueMutex.Unlock();
        // Taken after m_QueueMutex is released. Retiring an operation below locks the two in the
        // order processing, then queue, so waiting here with the queue locked would reverse that
        // order and invite a deadlock.
        m_ProcessingMutex.Lock();

        operation->Perform();

        if (operation->HasIntegrateMainThread())
        {
            // Must be reset before the operation is published. The main thread may integrate it
            // immediately, and a later reset would wipe out its mark and leave this thread waiting
            // forever.
            m_Integrated.store(false, std::memory_order_seq_cst);
            m_IntegrationOperation.store(operation, std::memory_order_seq_cst);
            WakeMainThreadForLoading();
            // Free during the wait, but m_Current stays set, so IsLoadingOrQueued still reports
            // work.
            m_ProcessingMutex.Unlock();
            // Only the main thread's mark ends the wait: a failed semaphore wait is no hand-back.
            while (!m_Integrated.load(std::memory_order_acquire))
                if (!WaitOnSemaphore(m_IntegrationSemaphore))
                    Thread::Sleep(kFailedWaitPause);
            m_ProcessingMutex.Lock();
        }

        m_QueueMutex.Lock();
        // The queue's reference moves along with the pointer; ProcessFinishedOperations releases
        // it.
        m_Finished.push_back(operation);
        m_Current = nullptr;
        m_QueueMutex.Unlock();
        m_ProcessingMutex.Unlock();
        WakeMainThreadForLoading();
    }
    if (hooks.detachThread != nullptr)
        hooks.detachThread();
}

void PreloadManager::UpdatePreloadingSingleStep(bool /*force*/)
{
    // The force flag belongs to the procedural-material hand-off, whose stand-in takes none.
    if (IShellServices* shell = GetShellServices())
    {
        const int generation = shell->GetDeviceGeneration();
        for (int slow : kSlowDeviceGenerations)
            if (generation == slow)
                Thread::Sleep(kSlowDeviceYield);
    }

    bool start = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Decided under the lock but acted on outside it, because the failure branch below locks
        // m_QueueMutex itself.
        start = !m_Thread.IsRunning() && !m_Queue.empty();
    }
    if (start)
    {
        const LoadingHooks& hooks = GetLoadingHooks();
        // Stored before the thread runs, so that RunLoop finds it when it attaches.
        m_RootDomain = hooks.getRootDomain != nullptr ? hooks.getRootDomain() : nullptr;
        if (!m_Thread.Run(&PreloadManager::Run, this, kPreloadThreadStackSize, kPreloadThreadProcessor))
        {
            // Nothing would ever perform the queue: its operations end now, unperformed.
            ErrorString("The loading thread could not be started; the queued loading operations are dropped");
            Mutex::AutoLock lock(m_QueueMutex);
            DropQueuedOperations();
        }
    }

    if (IShaderServices* shaders = GetShaderServices())
        shaders->UpdateProceduralMaterials();

    // Perform blocks in WaitUntilIntegrated and relies on these steps to drain the queue. The
    // budget follows the loading thread's priority, for example 10 ms at normal, which spreads a
    // large load over several frames.
    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->IntegrateQueued(IntegrationBudgetForPriority(m_Thread.GetPriority()));

    if (const TextureUploadHooks* textures = GetTextureUploadHooks())
        if (textures->processPendingUploads != nullptr)
            textures->processPendingUploads();

    // The exchange takes the operation and clears the slot in one go, so a later step cannot
    // integrate it twice.
    if (PreloadManagerOperation* operation =
            m_IntegrationOperation.exchange(nullptr, std::memory_order_seq_cst))
    {
        operation->IntegrateMainThread();
        // The mark comes before the signal. The other way round, the loading thread could wake,
        // find the mark missing and go back to waiting with the signal already used up.
        m_Integrated.store(true, std::memory_order_seq_cst);
        m_IntegrationSemaphore.Signal();
    }

    ProcessFinishedOperations();
}

void PreloadManager::ProcessFinishedOperations()
{
    std::vector<PreloadManagerOperation*> finished;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // The list is swapped out so that the coroutines run without the mutex: one that queues
        // another load reaches AddToQueue, which locks it.
        finished.swap(m_Finished);
    }
    for (PreloadManagerOperation* operation : finished)
    {
        operation->InvokeCoroutine();
        operation->Release();
    }
}

// The caller holds m_QueueMutex. Coroutines are cleaned, not invoked, since these operations were
// never performed; the release gives back the reference from AddToQueue.
void PreloadManager::DropQueuedOperations()
{
    for (PreloadManagerOperation* operation : m_Queue)
    {
        operation->CleanCoroutine();
        operation->Release();
    }
    m_Queue.clear();
}

// One flagged operation, queued or current, makes the frame wait for the whole queue: with three
// queued and one flagged, all three are completed before this returns.
void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        if (m_Current != nullptr)
            mustComplete = mustComplete || m_Current->MustCompleteNextFrame();
    }
    if (mustComplete)
        WaitForAllAsyncOperationsToComplete();
    else
        UpdatePreloadingSingleStep(false);
}

// A busy m_ProcessingMutex answers at once instead of blocking until Perform ends. m_Current
// covers the moments when an operation is out of the queue but that mutex is free. Finished
// operations still waiting for their coroutine do not count.
bool PreloadManager::IsLoadingOrQueued()
{
    if (!m_ProcessingMutex.TryLock())
        return true;
    m_ProcessingMutex.Unlock();
    Mutex::AutoLock lock(m_QueueMutex);
    return m_Current != nullptr || !m_Queue.empty();
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    // Has to step by itself, as the loading thread may be waiting for this very thread to
    // integrate. Loads queued meanwhile, by a coroutine for instance, are waited for too.
    while (IsLoadingOrQueued())
    {
        UpdatePreloadingSingleStep(false);
        // Idle until the loading thread hands something back (or the interval passes: a wake-up is a
        // shortcut, never the only way on).
        PersistentManager* persistentManager = GetPersistentManagerPtr();
        // While queued objects may be integrated, the loop goes straight to the next step without
        // a pause.
        if (persistentManager == nullptr)
            Thread::Sleep(kWaitAllPollInterval);
        else if (!persistentManager->IsIntegrationAllowed() || !persistentManager->HasQueuedObjects())
            persistentManager->GetMainThreadWake().WaitFor(kWaitAllPollInterval);
    }
}

// Leaves the manager with no thread and an empty queue. An operation in progress is completed;
// those still queued when the thread has ended are dropped.
void PreloadManager::Stop()
{
    m_Thread.SignalQuit();
    while (m_Thread.IsRunning())
    {
        // The thread may be blocked until its objects or its operation are integrated, so simply
        // joining it here would deadlock.
        UpdatePreloadingSingleStep(true);
        // Wakes a thread asleep on an empty queue so that it sees the quit signal.
        m_QueueSemaphore.Signal();
        Thread::Sleep(kStopPollInterval);
    }
    m_Thread.WaitForExit();
    // Picks up operations the thread finished after the last step, so their coroutines still run.
    ProcessFinishedOperations();
    {
        Mutex::AutoLock lock(m_QueueMutex);
        DropQueuedOperations();
        // Completed by ProcessFinishedOperations above; nothing is left there.
        m_Finished.clear();
    }
    m_RootDomain = nullptr;
}

// Created on first use, without a lock, so first calls must not come from two threads at once.
PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = new PreloadManager();
    return *s_PreloadManager;
}

// Null before first use and after deletion, for callers that must not create a manager.
PreloadManager* GetPreloadManagerPtr()
{
    return s_PreloadManager;
}

void DeletePreloadManager()
{
    // The destructor stops the thread while the pointer is still set, so a coroutine run during
    // the stop reaches this manager instead of creating a second one.
    delete s_PreloadManager;
    s_PreloadManager = nullptr;
}

void WaitForAllAsyncOperationsToComplete()
{
    // Without a manager nothing can be queued, so there is nothing to wait for.
    if (s_PreloadManager != nullptr)
        s_PreloadManager->WaitForAllAsyncOperationsToComplete();
}

namespace
{
const TextureUploadHooks* s_TextureUploadHooks = nullptr;
}

void SetTextureUploadHooks(const TextureUploadHooks* hooks)
{
    // Keeps the pointer, not a copy, so the table must stay alive while installed. Null makes the
    // upload step in UpdatePreloadingSingleStep do nothing.
    s_TextureUploadHooks = hooks;
}

const TextureUploadHooks* GetTextureUploadHooks()
{
    return s_TextureUploadHooks;
}
