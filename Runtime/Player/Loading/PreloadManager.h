#pragma once

// Background loading: one thread, "KavraPreload", performs queued operations (reading a scene's objects
// through the persistent manager) while the main thread keeps running frames; the main thread integrates
// what was read within a per-frame budget, runs each operation's main-thread half and completes it.
//
// Locks: the queue lock guards the queue, the finished list and the current operation; the processing
// lock is held by the thread while it performs an operation. The thread takes the processing lock only
// after releasing the queue lock; the main thread takes only the queue lock and tests the processing
// lock without waiting.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Player/Async/AsyncOperation.h"
#include "Runtime/Player/SerializedFile/AwakeFromLoadQueue.h"

class PreloadManagerOperation : public AsyncOperation
{
public:
    PreloadManagerOperation() = default;

    bool IsDone() override { return m_Done.load(std::memory_order_acquire); }
    float GetProgress() override { return m_Progress.load(std::memory_order_acquire); }
    int GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }
    bool GetAllowSceneActivation() override { return m_AllowSceneActivation.load(std::memory_order_relaxed); }
    void SetAllowSceneActivation(bool allow) override
    {
        m_AllowSceneActivation.store(allow, std::memory_order_relaxed);
    }

    // Loading thread.
    virtual void Perform() = 0;
    // Main thread, once Perform has ended, when HasIntegrateMainThread.
    virtual void IntegrateMainThread() = 0;
    virtual bool HasIntegrateMainThread() = 0;
    // The next frame's update completes every queued operation at once.
    virtual bool MustCompleteNextFrame() { return false; }

protected:
    std::atomic<int32_t> m_Priority{0};
    std::atomic<bool> m_Done{false};
    std::atomic<float> m_Progress{0.0f};
    std::atomic<bool> m_AllowSceneActivation{true};
};

// Loads one scene: the preload list of its shared-asset file, the asset file, then the scene file,
// which the main thread integrates in the load mode.
class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    enum LoadMode : int
    {
        kLoadSingle = 0,
        kLoadAdditive = 1,
        kLoadMainData = 2,
    };

    // Creates the operation (one reference, for the caller) and queues it on the preload manager.
    static PreloadLevelOperation* LoadLevel(const std::string& levelPath, const std::string& assetPath,
                                            int levelIndex, int loadMode, bool mustCompleteNextFrame);

    PreloadLevelOperation();
    ~PreloadLevelOperation() override;

    void Perform() override;
    void IntegrateMainThread() override;
    // Only with a scene; without one the operation ends on the loading thread.
    bool HasIntegrateMainThread() override { return !m_LevelPath.empty(); }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    int GetLevelIndex() const { return m_LevelIndex; }
    const std::string& GetLevelPath() const { return m_LevelPath; }
    const std::string& GetAssetPath() const { return m_AssetPath; }
    int GetLoadMode() const { return m_LoadMode; }
    const std::vector<int32_t>& GetPreloadList() const { return m_PreloadList; }

private:
    // The level's name in the build settings, else its file's name.
    std::string LoadedLevelName() const;
    // Instance IDs of the shared-asset file's PreloadData assets.
    std::vector<int32_t> m_PreloadList;
    int32_t m_LevelIndex = -1;
    std::string m_LevelPath;
    std::string m_AssetPath;
    int32_t m_LoadMode = kLoadSingle;
    bool m_MustCompleteNextFrame = false;
    AwakeFromLoadQueue m_AwakeQueue;
};

class PreloadManager
{
public:
    PreloadManager();
    // Stops the thread first.
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Main thread: takes one more reference, appends and wakes the thread.
    void AddToQueue(PreloadManagerOperation* operation);
    // Once per frame: completes everything at once when an operation must complete next frame, else
    // one step.
    void UpdatePreloading();
    // Main thread: starts the thread when work waits, integrates within the budget, runs a waiting
    // operation's main-thread half and completes finished operations.
    void UpdatePreloadingSingleStep(bool force);
    // Returns once nothing runs or waits.
    void WaitForAllAsyncOperationsToComplete();
    bool IsLoadingOrQueued();
    // Ends the thread; operations still queued get their clean-up only (no coroutine resumes) and are
    // released. Used at quit.
    void Stop();

    Thread& GetThread() { return m_Thread; }
    // The per-frame integration budget for a thread priority [seconds]: 0 -> 2 ms, 1 -> 4 ms,
    // 2 -> 10 ms, 4 -> 50 ms, any other -> 4 ms.
    static float IntegrationBudgetForPriority(int priority);

    // Waits on a semaphore; false when the wait failed (the caller was not signalled). Tests install a
    // failing one; null restores the semaphore's own wait.
    typedef bool (*SemaphoreWaitFunction)(Semaphore& semaphore);
    static void SetSemaphoreWaitFunction(SemaphoreWaitFunction function);

private:
    static void* Run(void* userData);
    void RunLoop();
    // The caller holds the queue lock and the queue is not empty.
    PreloadManagerOperation* PickHighestPriority();
    void ProcessFinishedOperations();
    // Cleans and releases every queued operation (nothing resumes). The caller holds the queue lock.
    void DropQueuedOperations();
    static bool WaitOnSemaphore(Semaphore& semaphore);

    Thread m_Thread;
    Semaphore m_IntegrationSemaphore;
    Semaphore m_QueueSemaphore;
    Mutex m_QueueMutex;
    Mutex m_ProcessingMutex;
    std::vector<PreloadManagerOperation*> m_Queue;
    std::vector<PreloadManagerOperation*> m_Finished;
    PreloadManagerOperation* m_Current = nullptr;
    // Published by the thread when an operation waits for its main-thread half; the main thread clears
    // it, integrates, then sets m_Integrated.
    std::atomic<PreloadManagerOperation*> m_IntegrationOperation{nullptr};
    std::atomic<bool> m_Integrated{false};
    void* m_RootDomain = nullptr;
};

// The instance, created on first call. Main thread.
PreloadManager& GetPreloadManager();
// Null before the first GetPreloadManager and after DeletePreloadManager.
PreloadManager* GetPreloadManagerPtr();
// Stops and frees the instance.
void DeletePreloadManager();
// Nothing without an instance.
void WaitForAllAsyncOperationsToComplete();
// Any thread: work the main thread must do for a load is there (an integration to run, an operation
// finished, a procedural output to hand over): its idle wait in WaitForAllAsyncOperationsToComplete ends
// at once.
void WakeMainThreadForLoading();

// What the preload manager's update runs for the texture system each frame: the uploads of the textures
// the loading thread queued. The graphics layer installs it at start-up; without it nothing is uploaded
// there.
struct TextureUploadHooks
{
    void (*processPendingUploads)() = nullptr;
};
// Null uninstalls. Not owned.
void SetTextureUploadHooks(const TextureUploadHooks* hooks);
const TextureUploadHooks* GetTextureUploadHooks();
