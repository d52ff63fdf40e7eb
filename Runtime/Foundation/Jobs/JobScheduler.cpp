#include "Runtime/Foundation/Jobs/JobScheduler.h"

#include <chrono>
#include <new>
#include <sched.h>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Platform/SystemInfo.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
// How long an idle thread polls before it sleeps. A wall-clock budget on purpose: the engine's clock
// can be driven by hand and must not stall a worker.
constexpr std::chrono::microseconds kIdlePollBudget(50);

inline void PauseProcessor()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

// Polls done() until it answers true or the budget runs out; true when it answered true.
template <typename Done> bool PollBriefly(Done done)
{
    const auto until = std::chrono::steady_clock::now() + kIdlePollBudget;
    for (uint32_t i = 1;; ++i)
    {
        if (done())
            return true;
        PauseProcessor();
        if ((i & 31u) == 0 && std::chrono::steady_clock::now() >= until)
            return done();
    }
}
} // namespace

JobScheduler::JobScheduler(int workerCount, int groupCount, int processorHint)
    : m_Groups(nullptr), m_GroupCount(groupCount > 0 ? groupCount : 0),
      m_WorkerCount(workerCount > 0 ? (workerCount < kMaxWorkers ? workerCount : kMaxWorkers) : 0),
      m_Workers(nullptr), m_Quit(false), m_SleepingWorkers(0), m_ActiveGroup(0),
      m_SubmittedJobs(0)
{
    m_Groups = new JobGroup[static_cast<size_t>(m_GroupCount)];
    if (m_WorkerCount > 0)
    {
        m_Workers = new Thread[static_cast<size_t>(m_WorkerCount)];
        for (int i = 0; i < m_WorkerCount; ++i)
        {
            m_Workers[i].SetName("KavraWorker");
            m_Workers[i].Run(&JobScheduler::WorkLoop, this, 0, processorHint < 0 ? -1 : processorHint + i);
        }
    }
}

JobScheduler::~JobScheduler()
{
    if (m_WorkerCount > 0)
    {
        // The semaphore's signal publishes the flag to the workers it wakes.
        m_Quit.store(true, std::memory_order_seq_cst);
        m_WakeSemaphore.Signal(m_WorkerCount);
        for (int i = 0; i < m_WorkerCount; ++i)
            m_Workers[i].WaitForExit(true);
        delete[] m_Workers;
    }
    delete[] m_Groups;
}

int JobScheduler::BeginGroup(int maxJobs)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        const int group = ReserveGroup(maxJobs, pass);
        if (group >= 0)
            return group;
    }
    ErrorString("JobScheduler: too many job groups");
    return -1;
}

int JobScheduler::ReserveGroup(int maxJobs, int pass)
{
    m_Lock.Lock();
    for (int g = 0; g < m_GroupCount; ++g)
    {
        JobGroup& group = m_Groups[g];
        if (group.pending.load(std::memory_order_acquire) != -1)
            continue;
        // Pass 0 prefers groups no worker can still read without the lock.
        if (pass == 0 && group.attachedWorkers != 0)
            continue;
        group.pending.store(1, std::memory_order_release);
        while (group.attachedWorkers != 0)
        {
            // Workers detach under the lock: let them in.
            m_Lock.Unlock();
            sched_yield();
            m_Lock.Lock();
        }
        group.jobCount.store(0, std::memory_order_relaxed);
        group.nextJob.store(0, std::memory_order_relaxed);
        const size_t count = maxJobs > 0 ? static_cast<size_t>(maxJobs) : 0;
        group.jobs.reserve((count + 255) & ~size_t(255));
        group.jobs.resize_uninitialized(count);
        m_Lock.Unlock();
        return g;
    }
    m_Lock.Unlock();
    return -1;
}

bool JobScheduler::SubmitJob(int groupIndex, JobFunction function, void* userData, void** result)
{
    if (m_WorkerCount == 0)
    {
        void* value = function(userData);
        if (result != nullptr)
            *result = value;
        return true;
    }
    if (!IsValidGroup(groupIndex))
    {
        ErrorString("Invalid job group ID");
        return false;
    }
    JobGroup& group = m_Groups[groupIndex];
    const int32_t index = group.jobCount.load(std::memory_order_relaxed);
    if (static_cast<size_t>(index) >= group.jobs.size())
    {
        // The array may be read by workers right now: it cannot grow here.
        ErrorFormat("JobScheduler: job group %d already holds the %d jobs it was reserved for", groupIndex,
                    index);
        return false;
    }
    group.pending.fetch_add(1, std::memory_order_acq_rel);
    group.jobs[static_cast<size_t>(index)] = JobInfo{function, userData, result};
    const int32_t count = group.jobCount.fetch_add(1, std::memory_order_acq_rel) + 1;
    // Sequentially consistent with the sleeper count: a worker that counts itself sleeping either sees
    // this job or is seen sleeping and woken.
    m_SubmittedJobs.fetch_add(1, std::memory_order_seq_cst);
    AwakeIdleWorkers(count - group.nextJob.load(std::memory_order_acquire));
    return true;
}

void JobScheduler::AwakeIdleWorkers(int count)
{
    for (int i = 0; i < count && m_SleepingWorkers.load(std::memory_order_seq_cst) > 0; ++i)
    {
        if (m_SleepingWorkers.fetch_sub(1, std::memory_order_acq_rel) - 1 < 0)
        {
            m_SleepingWorkers.fetch_add(1, std::memory_order_acq_rel);
            break;
        }
        m_WakeSemaphore.Signal();
    }
}

JobInfo* JobScheduler::FetchJobInGroup(JobGroup& group)
{
    int32_t next = group.nextJob.load(std::memory_order_acquire);
    while (next < group.jobCount.load(std::memory_order_acquire))
    {
        if (group.nextJob.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel,
                                                std::memory_order_acquire))
            return &group.jobs[static_cast<size_t>(next)];
    }
    return nullptr;
}

JobInfo* JobScheduler::FetchNextJob(int& currentGroup)
{
    if (currentGroup != -1 && currentGroup == m_ActiveGroup.load(std::memory_order_acquire))
    {
        if (JobInfo* job = FetchJobInGroup(m_Groups[currentGroup]))
            return job;
    }

    m_Lock.Lock();
    if (currentGroup != -1)
        --m_Groups[currentGroup].attachedWorkers;
    JobInfo* job = nullptr;
    const int start = m_ActiveGroup.load(std::memory_order_acquire);
    for (int i = 0; i < m_GroupCount && job == nullptr; ++i)
    {
        const int g = (start + i) % m_GroupCount;
        job = FetchJobInGroup(m_Groups[g]);
        if (job != nullptr)
        {
            ++m_Groups[g].attachedWorkers;
            m_ActiveGroup.store(g, std::memory_order_release);
            currentGroup = g;
        }
    }
    if (job == nullptr)
        currentGroup = -1;
    m_Lock.Unlock();
    return job;
}

void JobScheduler::ProcessJob(const JobInfo& job, JobGroup& group)
{
    void* value = job.function(job.userData);
    // The release of the count below publishes the result to the thread that waits for the group.
    if (job.result != nullptr)
        *job.result = value;
    if (group.pending.fetch_sub(1, std::memory_order_acq_rel) - 1 == 0)
        group.done.Signal();
}

void* JobScheduler::WorkLoop(void* userData)
{
    JobScheduler& scheduler = *static_cast<JobScheduler*>(userData);
    int currentGroup = -1;
    while (!scheduler.m_Quit.load(std::memory_order_acquire))
    {
        // Read before the fetch: a job submitted after it changes the count.
        const uint32_t seen = scheduler.m_SubmittedJobs.load(std::memory_order_seq_cst);
        if (JobInfo* job = scheduler.FetchNextJob(currentGroup))
        {
            // Copy: the slot may be reused once the group is free.
            const JobInfo info = *job;
            scheduler.ProcessJob(info, scheduler.m_Groups[currentGroup]);
            continue;
        }
        if (scheduler.PollForSubmission(seen))
            continue;
        scheduler.m_SleepingWorkers.fetch_add(1, std::memory_order_seq_cst);
        // A job submitted since the poll may have found no sleeper to wake.
        if (scheduler.m_SubmittedJobs.load(std::memory_order_seq_cst) != seen && scheduler.TakeBackSleeper())
            continue;
        scheduler.m_WakeSemaphore.WaitForSignal();
    }
    return nullptr;
}

bool JobScheduler::PollForSubmission(uint32_t seen) const
{
    return PollBriefly(
        [&]
        {
            return m_SubmittedJobs.load(std::memory_order_acquire) != seen ||
                   m_Quit.load(std::memory_order_acquire);
        });
}

bool JobScheduler::TakeBackSleeper()
{
    // False when a submitter has already taken this sleeper: its signal is on the way.
    int32_t sleeping = m_SleepingWorkers.load(std::memory_order_acquire);
    while (sleeping > 0)
    {
        if (m_SleepingWorkers.compare_exchange_weak(sleeping, sleeping - 1, std::memory_order_acq_rel,
                                                    std::memory_order_acquire))
            return true;
    }
    return false;
}

void JobScheduler::WaitForGroup(int groupIndex)
{
    if (!IsValidGroup(groupIndex))
    {
        ErrorString("Invalid job group ID");
        return;
    }
    JobGroup& group = m_Groups[groupIndex];
    KAVRA_ASSERT(group.pending.load(std::memory_order_acquire) > 0);
    if (group.pending.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
    {
        m_ActiveGroup.store(groupIndex, std::memory_order_release);
        while (JobInfo* job = FetchJobInGroup(group))
        {
            const JobInfo info = *job;
            ProcessJob(info, group);
        }
        // The last jobs run on workers and are short: poll before sleeping on the signal.
        PollBriefly([&] { return group.pending.load(std::memory_order_acquire) == 0; });
        group.done.WaitForSignal();
    }
    group.pending.fetch_sub(1, std::memory_order_acq_rel);
}

namespace
{
JobScheduler* gJobScheduler = nullptr;
}

int DefaultJobWorkerCount(int processorCount)
{
    const int workers = processorCount - 1;
    if (workers <= 0)
        return 0;
    return workers < JobScheduler::kMaxWorkers ? workers : JobScheduler::kMaxWorkers;
}

void CreateJobScheduler()
{
    KAVRA_ASSERT(gJobScheduler == nullptr);
    if (gJobScheduler != nullptr)
        return;
    gJobScheduler =
        new JobScheduler(DefaultJobWorkerCount(GetProcessorCount()), JobScheduler::kDefaultGroupCount, -1);
}

JobScheduler* GetJobScheduler()
{
    return gJobScheduler;
}

void DestroyJobScheduler()
{
    delete gJobScheduler;
    gJobScheduler = nullptr;
}
