#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Threads/Semaphore.h"

class Thread;

// A job returns a pointer-sized result; it runs on a worker or on the thread
// that waits for its group.
typedef void* (*JobFunction)(void* userData);

struct JobInfo
{
    JobFunction function;
    void* userData;
    void** result; // null when the caller wants no result
};

// A lock whose uncontended path is one atomic add; contenders sleep on a
// semaphore instead of spinning.
class SemaphoreLock
{
public:
    void Lock()
    {
        if (m_Count.fetch_add(1, std::memory_order_acquire) + 1 != 1)
            m_Semaphore.WaitForSignal();
    }
    void Unlock()
    {
        if (m_Count.fetch_sub(1, std::memory_order_release) - 1 != 0)
            m_Semaphore.Signal();
    }

private:
    std::atomic<int32_t> m_Count{0};
    Semaphore m_Semaphore;
};

// Runs short jobs on worker threads named "KavraWorker". Pattern: BeginGroup
// with the number of jobs, SubmitJob for each, other work, WaitForGroup. Only
// the thread that reserved a group submits into it and waits for it; the
// waiting thread runs every job no worker has claimed, so a group finishes
// even when no worker wakes. Without workers every job runs at once in
// SubmitJob. Results are identical for any worker count as long as jobs
// write only their own outputs. A worker that runs out of jobs, and a waiting
// thread whose last jobs run on workers, poll for a few tens of microseconds
// before they sleep: a thread woken from its semaphore starts tens of
// microseconds late, longer than a short job takes.
class JobScheduler
{
public:
    static const int kMaxWorkers = 128;
    static const int kDefaultGroupCount = 16;

    // processorHint < 0: no hint; else worker i gets hint + i (without effect on this platform).
    JobScheduler(int workerCount, int groupCount, int processorHint);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // Reserves a group for at most maxJobs jobs; -1 (logged) when every group is in use.
    int BeginGroup(int maxJobs);
    // True when the job was queued or run. False (logged) for a bad group or
    // a group already holding the maxJobs given to BeginGroup.
    bool SubmitJob(int group, JobFunction function, void* userData, void** result);
    // Returns when every job of the group has finished; the group is free again.
    void WaitForGroup(int group);

    int GetWorkerCount() const { return m_WorkerCount; }
    int GetGroupCount() const { return m_GroupCount; }

private:
    struct JobGroup
    {
        std::atomic<int32_t> pending{-1}; // -1 free; 1 owner's hold + 1 per unfinished job
        int32_t attachedWorkers = 0;      // workers that may fetch without the lock; under m_Lock
        std::atomic<int32_t> nextJob{0};
        std::atomic<int32_t> jobCount{0};
        DynamicArray<JobInfo> jobs{kMemDynamicArray};
        Semaphore done;
    };

    int ReserveGroup(int maxJobs, int pass);
    void AwakeIdleWorkers(int count);
    JobInfo* FetchJobInGroup(JobGroup& group);
    JobInfo* FetchNextJob(int& currentGroup);
    void ProcessJob(const JobInfo& job, JobGroup& group);
    bool PollForSubmission(uint32_t seen) const;
    bool TakeBackSleeper();
    bool IsValidGroup(int group) const { return group >= 0 && group < m_GroupCount; }
    static void* WorkLoop(void* scheduler);

    JobGroup* m_Groups;
    int m_GroupCount;
    int m_WorkerCount;
    Thread* m_Workers;
    std::atomic<bool> m_Quit;
    SemaphoreLock m_Lock;
    Semaphore m_WakeSemaphore;
    std::atomic<int32_t> m_SleepingWorkers;
    std::atomic<int32_t> m_ActiveGroup;
    std::atomic<uint32_t> m_SubmittedJobs; // wraps; idle workers poll it before they sleep
};

// The engine's scheduler: processors - 1 workers (at most 128), 16 groups.
// Created once at engine initialisation with graphics, destroyed at shutdown.
void CreateJobScheduler();
void DestroyJobScheduler();
// Null before creation and after destruction.
JobScheduler* GetJobScheduler();
// Worker count for a device with processorCount processors.
int DefaultJobWorkerCount(int processorCount);
