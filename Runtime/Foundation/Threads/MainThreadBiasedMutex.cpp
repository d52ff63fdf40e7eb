#include "Runtime/Foundation/Threads/MainThreadBiasedMutex.h"

#include <linux/membarrier.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "Runtime/Foundation/Threads/Thread.h"

#if defined(__SANITIZE_THREAD__)
#define KAVRA_BIASED_MUTEX_SYMMETRIC 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KAVRA_BIASED_MUTEX_SYMMETRIC 1
#endif
#endif

namespace
{
// Whether the process may use the expedited private barrier (registered on first use). Decided once for
// every thread, so the bias thread and the counting threads always take matching sides.
bool HasProcessBarrier()
{
#if defined(KAVRA_BIASED_MUTEX_SYMMETRIC)
    return false;
#else
    static const bool s_Registered =
        syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return s_Registered;
#endif
}

// Every running thread of the process passes a full memory barrier before this returns.
void ProcessBarrier()
{
    syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}

// Waits a little longer at each call: spins first, then yields, then sleeps from 50 us up to 0.8 ms a time
// (the bias thread may hold it for a whole synchronous load).
void Backoff(int& round)
{
    if (round < 64)
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    else if (round < 128)
    {
        sched_yield();
    }
    else
    {
        const int doublings = round - 128 < 4 ? round - 128 : 4;
        const timespec pause{0, long(50000) << doublings};
        nanosleep(&pause, nullptr);
    }
    if (round < 132)
        ++round;
}
} // namespace

MainThreadBiasedMutex::~MainThreadBiasedMutex()
{
    pthread_mutex_destroy(&m_Mutex);
}

bool MainThreadBiasedMutex::IsHeldByCurrentThread() const
{
    return m_Owner.load(std::memory_order_relaxed) == CurrentThreadTag();
}

bool MainThreadBiasedMutex::IsBiasThread(uintptr_t self)
{
    const uintptr_t bias = m_BiasThread.load(std::memory_order_relaxed);
    if (bias != 0)
        return bias == self;
    if (!CurrentThreadIsMainThread())
        return false;
    uintptr_t expected = 0;
    if (!m_BiasThread.compare_exchange_strong(expected, self, std::memory_order_relaxed))
        return expected == self;
    m_BiasUsesProcessBarrier = HasProcessBarrier();
    return true;
}

bool MainThreadBiasedMutex::TryLockBiasedSymmetric()
{
    m_BiasInside.store(true, std::memory_order_seq_cst);
    if (m_Counted.load(std::memory_order_seq_cst) == 0)
        return true;
    // Others hold or wait: the bias thread queues behind them like any thread.
    m_BiasInside.store(false, std::memory_order_release);
    return false;
}

void MainThreadBiasedMutex::LockSlow(uintptr_t self)
{
    const bool claimedNow = m_BiasThread.load(std::memory_order_relaxed) == 0;
    if (IsBiasThread(self))
    {
        bool entered = false;
        if (!m_BiasUsesProcessBarrier)
        {
            entered = TryLockBiasedSymmetric();
        }
        else if (claimedNow)
        {
            // Just claimed: the way in of Lock, which did not try it yet.
            m_BiasInside.store(true, std::memory_order_relaxed);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            entered = m_Counted.load(std::memory_order_acquire) == 0;
            if (!entered)
                m_BiasInside.store(false, std::memory_order_release);
        }
        if (entered)
        {
            m_Owner.store(self, std::memory_order_relaxed);
            m_Depth = 1;
            m_Biased = true;
            return;
        }
    }
    LockCounted(self);
}

void MainThreadBiasedMutex::LockCounted(uintptr_t self)
{
    m_Counted.fetch_add(1, std::memory_order_seq_cst);
    if (HasProcessBarrier())
        ProcessBarrier();
    int round = 0;
    while (m_BiasInside.load(std::memory_order_seq_cst))
        Backoff(round);
    pthread_mutex_lock(&m_Mutex);
    m_Owner.store(self, std::memory_order_relaxed);
    m_Depth = 1;
    m_Biased = false;
}

void MainThreadBiasedMutex::UnlockCounted()
{
    pthread_mutex_unlock(&m_Mutex);
    m_Counted.fetch_sub(1, std::memory_order_release);
}
