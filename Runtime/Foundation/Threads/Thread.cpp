/*
 * Starts, joins and prioritises pthreads, and remembers which thread is the main one. Run fills in
 * the object and creates the thread; ThreadEntry then runs on it, calls the entry function between
 * memory manager set-up and clean-up, and clears the running flag. WaitForExit joins and resets
 * the handle, after which the object can Run again. The handle is shared under m_HandleMutex,
 * while quitting is just a flag that the entry function has to poll.
 */
#include "Runtime/Foundation/Threads/Thread.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <sched.h>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

static std::atomic<pthread_t> gMainThreadID{};
static std::atomic<bool> gMainThreadIDSet{false};

ThreadID GetCurrentThreadID()
{
    return pthread_self();
}

void SetMainThreadID()
{
    gMainThreadID.store(pthread_self(), std::memory_order_relaxed);
    // The release store pairs with the acquire load in CurrentThreadIsMainThread: whoever sees the
    // flag set also sees the ID stored before it. The separate flag is needed because pthread_t
    // has no portable value for "none".
    gMainThreadIDSet.store(true, std::memory_order_release);
}

ThreadID GetMainThreadID()
{
    return gMainThreadID.load(std::memory_order_relaxed);
}

// False on every thread until SetMainThreadID has run.
bool CurrentThreadIsMainThread()
{
    return gMainThreadIDSet.load(std::memory_order_acquire) &&
           pthread_equal(gMainThreadID.load(std::memory_order_relaxed), pthread_self());
}

bool Thread::CurrentThreadIsMainThread()
{
    return ::CurrentThreadIsMainThread();
}

Thread::Thread() = default;

Thread::~Thread() = default;

bool Thread::IsCurrentThread() const
{
    // The ID is compared only once the flag shows it was written. WaitForExit clears the flag
    // after a join, since the platform may give the same ID to a later thread.
    return m_SelfKnown.load(std::memory_order_acquire) && pthread_equal(m_SelfID.load(), pthread_self());
}

void* Thread::ThreadEntry(void* self)
{
    Thread* thread = static_cast<Thread*>(self);
    thread->m_SelfID.store(pthread_self());
    thread->m_SelfKnown.store(true, std::memory_order_release);
    if (thread->m_Name != nullptr)
    {
        // Shown by debuggers and profilers; the platform keeps at most 15 characters.
        char name[16];
        // The cut to 15 characters and a terminator is needed: pthread_setname_np rejects a longer
        // name instead of shortening it.
        snprintf(name, sizeof(name), "%s", thread->m_Name);
        pthread_setname_np(pthread_self(), name);
    }
    GetMemoryManager().ThreadInitialize(0);
    void* result = thread->m_EntryFunction(thread->m_UserData);
    // Sequentially consistent: everything the entry function did is visible to whoever sees the flag clear.
    thread->m_Running.store(false, std::memory_order_seq_cst);
    // The running flag is already clear during this clean-up, so IsRunning() returning false does
    // not mean the thread has finished; a completed join does.
    GetMemoryManager().ThreadCleanup();
    return result;
}

bool Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processor)
{
    // Held until the priority is set up: the new thread may join itself and clear the handle at once.
    Mutex::AutoLock lock(m_HandleMutex);
    m_QuitRequested.store(false, std::memory_order_relaxed);
    m_UserData = userData;
    m_EntryFunction = entry;
    // Set before pthread_create: a short entry function may return at once, and storing true
    // afterwards would overwrite the false that ThreadEntry left.
    m_Running.store(true, std::memory_order_seq_cst);
    m_CreationPriority = 0;
    m_Processor = processor;
    m_SelfKnown.store(false);
    m_HasThread = true;

    int result;
    if (stackSize != 0)
    {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        result = pthread_attr_setstacksize(&attr, stackSize);
        if (result == 0)
            result = pthread_create(&m_Thread, &attr, ThreadEntry, this);
        pthread_attr_destroy(&attr);
    }
    else
        result = pthread_create(&m_Thread, nullptr, ThreadEntry, this);

    if (result != 0)
    {
        m_Running.store(false, std::memory_order_seq_cst);
        m_HasThread = false;
        LogEngineMessageFormat(kLogError, 0, __LINE__, "Failed to create thread '%s' (error: %d)",
                               m_Name ? m_Name : "", result);
        return false;
    }

    int policy;
    sched_param param;
    // This is the value kNormalPriority maps back to later; it stays 0 when the query fails.
    if (pthread_getschedparam(m_Thread, &policy, &param) == 0)
        m_CreationPriority = param.sched_priority;

    // SetPriority stores a value only while a thread runs, so a different priority here was kept
    // from an earlier run and is carried over to the new thread.
    if (m_Priority != kNormalPriority)
        ApplyPriority(m_Priority);
    return true;
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        SignalQuit();

    if (IsCurrentThread())
        LogEngineMessageFormat(kLogError, 0, __LINE__, "***Thread '%s' tried to join itself!***",
                               m_Name ? m_Name : "(null)");
    // The handle is taken under the lock and marked as being joined, so that no priority change reaches a
    // thread whose join may complete, and no second caller joins it too. The join itself runs without the
    // lock: the thread may still take it (setting its own priority) before it returns.
    pthread_t handle{};
    bool join = false;
    {
        Mutex::AutoLock lock(m_HandleMutex);
        if (m_HasThread && !m_Joining)
        {
            handle = m_Thread;
            m_Joining = true;
            join = true;
        }
    }
    if (join)
    {
        int result = pthread_join(handle, nullptr);
        if (result != 0)
            LogEngineMessageFormat(kLogError, 0, __LINE__, "Error joining threads: %d", result);
        Mutex::AutoLock lock(m_HandleMutex);
        m_Thread = pthread_t();
        m_HasThread = false;
        m_Joining = false;
    }
    m_SelfKnown.store(false);
    m_Running.store(false, std::memory_order_seq_cst);
}

pthread_t Thread::GetHandle() const
{
    Mutex::AutoLock lock(m_HandleMutex);
    return m_Thread;
}

bool Thread::HasHandle() const
{
    Mutex::AutoLock lock(m_HandleMutex);
    return m_HasThread;
}

void Thread::SetPriority(ThreadPriority priority)
{
    Mutex::AutoLock lock(m_HandleMutex);
    // The lock is held through ApplyPriority, so no join can start in between. Until it is joined,
    // the handle stays valid even if the entry function has just returned.
    if (!IsRunning() || !m_HasThread || m_Joining || priority == m_Priority)
        return;
    m_Priority = priority;
    ApplyPriority(priority);
}

// Below normal lies halfway between the minimum and the creation priority, rounded down: with
// minimum 1 and creation priority 50 it is 1 + 49 / 2 = 25. Values without a case of their own,
// kLowPriority among them, give the minimum.
int Thread::PriorityToSchedulingValue(int priority, int minimum, int maximum, int creationPriority)
{
    switch (priority)
    {
    case kHighPriority:
        return maximum;
    case kNormalPriority:
        return creationPriority;
    case kBelowNormalPriority:
        return minimum + (creationPriority - minimum) / 2;
    default:
        return minimum;
    }
}

void Thread::ApplyPriority(int priority)
{
    int policy;
    sched_param param;
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
    {
        ErrorString("pthread_getschedparam(m_Thread, &policy, &param)");
        return;
    }
    int target = PriorityToSchedulingValue(priority, sched_get_priority_min(policy),
                                           sched_get_priority_max(policy), m_CreationPriority);
    // Under Linux's default policy the minimum and maximum are both 0, so every priority maps to 0
    // and the call ends here.
    if (target == param.sched_priority)
        return;
    param.sched_priority = target;
    if (pthread_setschedparam(m_Thread, policy, &param) != 0)
        ErrorString("pthread_setschedparam(m_Thread, policy, &param)");
}

// The fraction is cut to whole microseconds before scaling: 2.25 gives 2 seconds and 250000 * 1000
// = 250000000 nanoseconds.
void Thread::SplitSleepTime(double seconds, long& wholeSeconds, long& nanoseconds)
{
    float whole = std::floor(static_cast<float>(seconds));
    wholeSeconds = static_cast<long>(whole);
    nanoseconds = static_cast<long>((seconds - static_cast<double>(whole)) * 1000000.0) * 1000;
}

void Thread::Sleep(double seconds)
{
    long wholeSeconds, nanoseconds;
    SplitSleepTime(seconds, wholeSeconds, nanoseconds);
    timespec request;
    request.tv_sec = wholeSeconds;
    request.tv_nsec = nanoseconds;
    nanosleep(&request, nullptr);
}
